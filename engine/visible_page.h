#pragma once
// Where the component can show something over its page so that the user
// sees it: the page keeps its size whatever the window's, so on a small
// screen its right and lower parts lie outside the window, and the
// window's own controls (the status line, the progress bar) lie over its
// lower edge.

#include <gdk/gdk.h>

typedef struct _GtkWidget GtkWidget;

namespace tarvenna::engine {

// The part of page inside its window and above any control of the window
// that lies across the page's whole width at its bottom, in page's own
// coordinates. Empty when page is not laid out.
GdkRectangle VisiblePart(GtkWidget* page);

// How wide something at the bottom left of the visible part, height pixels
// high, can be before it would run under another control of the window
// that lies over the page there.
int ClearWidthAtBottomLeft(GtkWidget* page, int height);

}  // namespace tarvenna::engine
