#pragma once
// Windows-style system colours by their index, answered from the current
// GTK theme so that they follow the user's colour scheme.

#include <gdkmm/rgba.h>
#include <gtkmm/stylecontext.h>

namespace tarvenna::toolkit {

inline constexpr int kColorScrollBar = 0;
inline constexpr int kColorInactiveBorder = 11;

// Looks the colour up anew on each call; a theme that does not name it
// gets the classic default.
Gdk::RGBA SystemColor(int index, const Glib::RefPtr<Gtk::StyleContext>& style);

}  // namespace tarvenna::toolkit
