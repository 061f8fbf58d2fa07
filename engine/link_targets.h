#pragma once
// Where a link goes: while the pointer is over a link, its address shows
// over the bottom left corner of the part of the page the user sees, and
// goes when the pointer leaves the link. The window's status line is not
// touched: it tells of loading only.

typedef struct _GtkOverlay GtkOverlay;
typedef struct _WebKitWebView WebKitWebView;

namespace tarvenna::engine {

// view lies in page, which shows the address over it.
void ShowLinkTargets(WebKitWebView* view, GtkOverlay* page);

}  // namespace tarvenna::engine
