#pragma once
// Where the component can show something over its page so that the user
// sees it: the page keeps its size whatever the window's, so on a small
// screen its right and lower parts lie outside the window, and the
// window's own controls (the status line, the progress bar) lie over its
// lower edge.

#include <gdk/gdk.h>

typedef struct _GtkOverlay GtkOverlay;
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

// The window lays out its page before the controls that lie over it, so
// while the window changes size, what page places over itself from the
// two above is placed from where those controls were. Once the window has
// placed them too, whatever page shows over itself is placed again.
// Once for each page; more calls change nothing.
void PlaceAgainAfterTheWindow(GtkOverlay* page);

}  // namespace tarvenna::engine
