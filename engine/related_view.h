#pragma once
// The view of a window a page asked for. WebKit takes as that window's
// only a view made with the view of the page that asked: it shares that
// page's web process, so the two pages can reach each other as the page
// meant. It stays out of sight until WebKit has set it up (see the .cpp).

typedef struct _WebKitWebView WebKitWebView;

namespace tarvenna::engine {

// A new view, floating, related to asking and held back until its page
// is ready to show.
WebKitWebView* NewRelatedView(WebKitWebView* asking);

}  // namespace tarvenna::engine
