#pragma once
// A push button that shows a picture, centred, with its text beneath it;
// without a picture it shows its text alone. No access key, never the
// window's default button.

#include <string>

#include "base/g_connection.h"
#include "base/g_ref.h"
#include <memory>

#include "base/signal.h"
#include "toolkit/control.h"

typedef struct _GdkPixbuf GdkPixbuf;
typedef struct _PangoLayout PangoLayout;
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace tarvenna::toolkit {

class PictureButton final : public Control {
 public:
  // picture: a bundled picture's resource path, or null for text alone.
  PictureButton(const std::string& text, const char* picture);

  const std::string& Text() const { return text_; }
  GdkPixbuf* Picture() const { return picture_; }
  // The text as it is laid out for drawing; null until it is first drawn.
  PangoLayout* TextLayout() const { return layout_.get(); }

  // The user clicked it, by the pointer or from the keyboard.
  base::Signal<void()> Clicked;

 private:
  static gboolean Draw(GtkWidget* face, cairo_t* cr, gpointer self);
  static void Unrealized(GtkWidget* face, gpointer self);
  static void ClickedByUser(GtkWidget* button, gpointer self);

  std::string text_;
  GdkPixbuf* picture_;  // the program keeps it
  // The face asks for no space, so the button keeps exactly the rectangle
  // it is given; it draws the text over the picture's transparent margin
  // where the two meet.
  GtkWidget* face_;
  // Made once, not at every draw: the tool bar is drawn again whenever the
  // pointer crosses it or the window changes. Pango lays the text out again
  // by itself when the face's font changes.
  base::GRef<PangoLayout> layout_;
  struct DestroySurface {
    void operator()(cairo_surface_t* surface) const;
  };
  std::unique_ptr<cairo_surface_t, DestroySurface> drawn_picture_;  // while the face has a window
  base::SignalConnection draw_, unrealize_, clicked_;
};

}  // namespace tarvenna::toolkit
