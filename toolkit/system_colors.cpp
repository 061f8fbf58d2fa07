#include "toolkit/system_colors.h"

#include <gtk/gtk.h>

namespace tarvenna::toolkit {

void LookUpColor(SystemColor color, GtkStyleContext* style, GdkRGBA* rgba) {
  // The theme's own name for the colour, and the classic one.
  const bool scroll_bar = color == SystemColor::kScrollBar;
  if (style && gtk_style_context_lookup_color(style, scroll_bar ? "borders" : "unfocused_borders", rgba)) return;
  gdk_rgba_parse(rgba, scroll_bar ? "#C8C8C8" : "#D4D0C8");
}

}  // namespace tarvenna::toolkit
