#include "toolkit/system_colors.h"

namespace tarvenna::toolkit {

Gdk::RGBA ColorOf(SystemColor color, const Glib::RefPtr<Gtk::StyleContext>& style) {
  // The theme's own name for the colour, and the classic one.
  const bool scroll_bar = color == SystemColor::kScrollBar;
  Gdk::RGBA rgba;
  if (style && style->lookup_color(scroll_bar ? "borders" : "unfocused_borders", rgba)) return rgba;
  return Gdk::RGBA(scroll_bar ? "#C8C8C8" : "#D4D0C8");
}

}  // namespace tarvenna::toolkit
