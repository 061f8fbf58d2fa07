#pragma once
// The Wayland desktop tools/with-wayland runs, as a user meets it: the
// compositor's own picture of its output, and a keyboard and a pointer
// whose presses reach the windows through the compositor.

#include <optional>
#include <string>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "base/g_ref.h"
#include "toolkit/units.h"

typedef struct _GtkWidget GtkWidget;

namespace tarvenna::testing::wayland {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c);

// What the output shows now, as weston draws it.
class Screenshot {
 public:
  Screenshot();
  int Width() const { return gdk_pixbuf_get_width(picture_.get()); }
  int Height() const { return gdk_pixbuf_get_height(picture_.get()); }
  Rgb At(int x, int y) const;
  // Saves it where a person can look at it (the test's own name, .png, in
  // the directory tests are run from).
  void Keep(const std::string& name) const;
  GdkPixbuf* Picture() const { return picture_.get(); }

 private:
  base::GRef<GdkPixbuf> picture_;
};

// Where on the output the compositor shows a top-level window, found by looking for
// the window's own picture of itself in the compositor's; nothing when it
// is not shown whole anywhere. The rectangle is the window's whole surface,
// its title bar included.
std::optional<toolkit::Rect> Locate(GtkWidget* window, const Screenshot& shot);

// The pointer goes to (x, y) of the output and clicks its first button.
void ClickAt(int x, int y);
// Moves the pointer to the top right corner, where it hides nothing.
void ParkPointer();
// Key presses, by their X names ("ctrl+a", "Return").
void PressKey(const std::string& key);
void TypeText(const std::string& text);

}  // namespace tarvenna::testing::wayland
