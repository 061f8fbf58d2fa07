#include "toolkit/picture_button.h"

#include <gdk/gdk.h>

#include <atkmm/object.h>

#include "toolkit/simplified_chinese.h"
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
  if (!layout_) {
    layout_ = create_pango_layout(text);
    MarkSimplifiedChinese(layout_->gobj());
  }
  Pango::Rectangle ink, logical;
  layout_->get_pixel_extents(ink, logical);

  // The text sits on the bottom edge by its ink, not by its line height:
  // CJK fonts keep generous room above and below their glyphs.
  const double text_x = (width - logical.get_width()) / 2.0 - logical.get_x();
  double text_y = (height - logical.get_height()) / 2.0;
  if (picture) {
    text_y = height - 1 - (ink.get_y() + ink.get_height());
    const double above = text_y + ink.get_y();
    if (!drawn_picture_)
      drawn_picture_ = Cairo::RefPtr<Cairo::Surface>(
          new Cairo::Surface(gdk_cairo_surface_create_from_pixbuf(picture->gobj(), 1, get_window()->gobj()), true));
    cr->set_source(drawn_picture_, (width - picture->get_width()) / 2.0, (above - picture->get_height()) / 2.0);
    cr->paint();
  }
  get_style_context()->render_layout(cr, text_x, text_y, layout_);
  return true;
}

void PictureButton::Face::on_unrealize() {
  drawn_picture_.clear();
  Gtk::DrawingArea::on_unrealize();
}

}  // namespace tarvenna::toolkit
