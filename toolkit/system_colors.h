#pragma once
// The Windows system colours the window's separator lines are drawn in, by
// their index in that table, answered from the current GTK theme so that
// they follow the user's colour scheme.

#include <gdkmm/rgba.h>
#include <gtkmm/stylecontext.h>

namespace tarvenna::toolkit {

enum class SystemColor {
  kScrollBar = 0,
  kInactiveBorder = 11,
};

// Looks the colour up anew on each call; a theme that does not name it
// gets the classic default.
Gdk::RGBA ColorOf(SystemColor color, const Glib::RefPtr<Gtk::StyleContext>& style);

}  // namespace tarvenna::toolkit
