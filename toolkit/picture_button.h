#pragma once
// A push button that shows a picture, centred, with its text beneath it;
// without a picture it shows its text alone. No access key, never the
// window's default button.

#include <glibmm/ustring.h>
#include <gdkmm/pixbuf.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <pangomm/layout.h>

namespace tarvenna::toolkit {

class PictureButton final : public Gtk::Button {
 public:
  PictureButton(const Glib::ustring& text, Glib::RefPtr<Gdk::Pixbuf> picture);

  const Glib::ustring& Text() const { return face_.text; }
  const Glib::RefPtr<Gdk::Pixbuf>& Picture() const { return face_.picture; }
  // The text as it is laid out for drawing; null until it is first drawn.
  Glib::RefPtr<const Pango::Layout> TextLayout() const { return face_.Layout(); }

 private:
  // The face asks for no space, so the button keeps exactly the rectangle
  // it is given; it draws the text over the picture's transparent margin
  // where the two meet.
  struct Face final : Gtk::DrawingArea {
    Glib::ustring text;
    Glib::RefPtr<Gdk::Pixbuf> picture;
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
    void on_unrealize() override;
    Glib::RefPtr<const Pango::Layout> Layout() const { return layout_; }

   private:
    // Made once, not at every draw: the tool bar is drawn again whenever
    // the pointer crosses it or the window changes. Pango lays the text out
    // again by itself when the face's font changes.
    Glib::RefPtr<Pango::Layout> layout_;
    Cairo::RefPtr<Cairo::Surface> drawn_picture_;  // while the face has a window
  };
  Face face_;
};

}  // namespace tarvenna::toolkit
