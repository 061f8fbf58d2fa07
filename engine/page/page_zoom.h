#pragma once
// The size a window shows its pages at, in the steps other browsers take.
// WebKit keeps it on the view from page to page, so it lasts as long as the
// window and is never written anywhere; a new window starts at 100 %.

typedef struct _WebKitWebView WebKitWebView;

namespace tarvenna::engine::page {

enum class Zoom { kIn, kOut, kReset };

void ZoomPages(WebKitWebView* view, Zoom how);

}  // namespace tarvenna::engine::page
