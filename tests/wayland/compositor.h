#pragma once
// The Wayland desktop tools/with-wayland runs, as a user meets it: the
// compositor's own picture of its output, and a keyboard and a pointer
// whose presses reach the windows through the compositor.

#include <optional>
#include <string>

#include <gdkmm/pixbuf.h>
#include <gdkmm/rectangle.h>
#include <gtkmm/window.h>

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
  int Width() const { return picture_->get_width(); }
  int Height() const { return picture_->get_height(); }
  Rgb At(int x, int y) const;
  // Saves it where a person can look at it (the test's own name, .png, in
  // the directory tests are run from).
  void Keep(const std::string& name) const;
  const Glib::RefPtr<Gdk::Pixbuf>& Picture() const { return picture_; }

 private:
  Glib::RefPtr<Gdk::Pixbuf> picture_;
};

// Where on the output the compositor shows window, found by looking for
// the window's own picture of itself in the compositor's; nothing when it
// is not shown whole anywhere. The rectangle is the window's whole surface,
// its title bar included.
std::optional<Gdk::Rectangle> Locate(Gtk::Window& window, const Screenshot& shot);

// The pointer goes to (x, y) of the output and clicks its first button.
void ClickAt(int x, int y);
// Moves the pointer to the top right corner, where it hides nothing.
void ParkPointer();
// Key presses, by their X names ("ctrl+a", "Return").
void PressKey(const std::string& key);
void TypeText(const std::string& text);

}  // namespace tarvenna::testing::wayland
