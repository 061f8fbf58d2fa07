/*
 * Draws a button's face by hand: an optional picture above a line of text, both painted in the
 * draw handler of a drawing area inside a GtkButton. The first draw lays the text out and later
 * draws reuse that layout. The picture's cairo surface is also made on demand, but is dropped when
 * the face is unrealized and made again at the next draw. A user's click arrives as GTK's
 * "clicked" and is passed on through the Clicked signal.
 */
#include "toolkit/picture_button.h"

#include <gtk/gtk.h>

#include "base/failure.h"
#include "toolkit/pictures.h"
#include "toolkit/simplified_chinese.h"
#include "toolkit/style.h"

namespace tarvenna::toolkit {

PictureButton::PictureButton(const std::string& text, const char* picture)
    : Control(gtk_button_new()),
      text_(text),
      picture_(picture ? BundledPicture(picture) : nullptr),
      face_(gtk_drawing_area_new()) {
  gtk_container_add(GTK_CONTAINER(widget()), face_);
  gtk_widget_show(face_);
  gtk_widget_set_can_default(widget(), FALSE);
  AddStyleClass(widget(), picture_ ? kPictureButtonClass : kTextButtonClass);
  SetAccessibleName(text_.c_str());
  draw_ = base::SignalConnection(face_, "draw", G_CALLBACK(Draw), this);
  unrealize_ = base::SignalConnection(face_, "unrealize", G_CALLBACK(Unrealized), this);
  clicked_ = base::SignalConnection(widget(), "clicked", G_CALLBACK(ClickedByUser), this);
}

gboolean PictureButton::Draw(GtkWidget* face, cairo_t* cr, gpointer data) {
  auto* self = static_cast<PictureButton*>(data);
  const int width = gtk_widget_get_allocated_width(face);
  const int height = gtk_widget_get_allocated_height(face);
  if (!self->layout_) {
    self->layout_ = base::GRef<PangoLayout>::Adopt(gtk_widget_create_pango_layout(face, self->text_.c_str()));
    MarkSimplifiedChinese(self->layout_.get());
  }
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(self->layout_.get(), &ink, &logical);

  // The text sits on the bottom edge by its ink, not by its line height:
  // CJK fonts keep generous room above and below their glyphs.
  const double text_x = (width - logical.width) / 2.0 - logical.x;
  double text_y = (height - logical.height) / 2.0;
  if (self->picture_) {
    // With height 60, ink.y 4 and ink.height 12, text_y is 43: the ink ends at 59, one pixel above
    // the edge, and above is 47.
    text_y = height - 1 - (ink.y + ink.height);
    const double above = text_y + ink.y;
    if (!self->drawn_picture_)
      self->drawn_picture_.reset(gdk_cairo_surface_create_from_pixbuf(self->picture_, 1, gtk_widget_get_window(face)));
    // Centred in the space over the ink: a picture 24 high with above at 47 starts at 11.5. A
    // taller one gets a negative offset and runs under the text, which is painted after it.
    cairo_set_source_surface(cr, self->drawn_picture_.get(), (width - gdk_pixbuf_get_width(self->picture_)) / 2.0,
                             (above - gdk_pixbuf_get_height(self->picture_)) / 2.0);
    cairo_paint(cr);
  }
  gtk_render_layout(gtk_widget_get_style_context(face), cr, text_x, text_y, self->layout_.get());
  return TRUE;
}

void PictureButton::DestroySurface::operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }

// The surface was made to suit the face's window, so it must not outlive it.
void PictureButton::Unrealized(GtkWidget*, gpointer self) { static_cast<PictureButton*>(self)->drawn_picture_.reset(); }

void PictureButton::ClickedByUser(GtkWidget*, gpointer self) {
  base::FromC([&] { static_cast<PictureButton*>(self)->Clicked(); });
}

}  // namespace tarvenna::toolkit
