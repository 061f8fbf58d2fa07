/*
 * Works out the room left at the bottom of a control's visible part, finds its window, and tells
 * listeners when that part changes.
 */
#include "toolkit/placement.h"

#include <gtk/gtk.h>

namespace tarvenna::toolkit {

int VisiblePart::ClearWidthAtBottomLeft(int height) const {
  int width = seen.width;
  const int band_top = seen.y + seen.height - height;
  for (const Rect& over : covered_by) {
    const bool in_band = over.y < seen.y + seen.height && over.y + over.height > band_top;
    const int left = over.x - seen.x;
    // Seen 800 by 600 from 0,0 and a band 20 high: a control at x 300 reaching below y 580 cuts
    // the width to 300.
    if (in_band && left > 0 && left < width) width = left;
  }
  return width;
}

GtkWindow* Placement::Window() const {
  GtkWidget* top = gtk_widget_get_toplevel(control_);
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

void Placement::CloseWindow() {
  if (GtkWindow* window = Window()) gtk_window_close(window);
}

void Placement::Update(const VisiblePart& visible) {
  if (visible == visible_) return;
  // Stored before the signal, so listeners calling Visible() get the new part.
  visible_ = visible;
  VisibleChanged();
}

}  // namespace tarvenna::toolkit
