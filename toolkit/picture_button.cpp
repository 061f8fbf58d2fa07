#include "toolkit/picture_button.h"

#include <gdkmm/general.h>
#include <pangomm/layout.h>

#include <atkmm/object.h>

#include "toolkit/style.h"

namespace tarvenna::toolkit {

PictureButton::PictureButton(const Glib::ustring& text, Glib::RefPtr<Gdk::Pixbuf> picture) {
  face_.text = text;
  face_.picture = std::move(picture);
  add(face_);
  face_.show();
  set_can_default(false);
  get_style_context()->add_class(face_.picture ? kPictureButtonClass : kTextButtonClass);
  get_accessible()->set_name(text);
}

bool PictureButton::Face::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int width = get_allocated_width();
  const int height = get_allocated_height();
  auto layout = create_pango_layout(text);
  Pango::Rectangle ink, logical;
  layout->get_pixel_extents(ink, logical);
  auto style = get_style_context();

  // The text sits on the bottom edge by its ink, not by its line height:
  // CJK fonts keep generous room above and below their glyphs.
  const double text_x = (width - logical.get_width()) / 2.0 - logical.get_x();
  double text_y = (height - logical.get_height()) / 2.0;
  if (picture) {
    text_y = height - 1 - (ink.get_y() + ink.get_height());
    const double above = text_y + ink.get_y();
    Gdk::Cairo::set_source_pixbuf(cr, picture, (width - picture->get_width()) / 2.0,
                                  (above - picture->get_height()) / 2.0);
    cr->paint();
  }
  style->render_layout(cr, text_x, text_y, layout);
  return true;
}

}  // namespace tarvenna::toolkit
