#pragma once
// A page reaches the screen whole, whichever way WebKit draws it: around
// what WebKit's and GTK's drawing lose on the way (see page_paint.cpp).

typedef struct _WebKitWebView WebKitWebView;

namespace tarvenna::engine {

// composited: whether WebKit composites the view's pages.
void PaintPagesWhole(WebKitWebView* view, bool composited);

}  // namespace tarvenna::engine
