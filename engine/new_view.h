#pragma once
// The views the component shows its pages in. A window a page asked for
// takes, as WebKit requires, only a view made with the view of the page
// that asked: it shares that page's web process, so the two pages can
// reach each other as the page meant. That one stays out of sight until
// WebKit has set it up (see the .cpp).
//
// These functions do nothing but ask WebKit for a view, so that the leak
// checker can be told of what WebKit loses while it makes one by their
// names alone (tests/sanitizers).

typedef struct _WebKitSettings WebKitSettings;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace tarvenna::engine {

// A new view, floating, of context, with settings.
WebKitWebView* NewView(WebKitWebContext* context, WebKitSettings* settings);

// A new view, floating, related to asking and held back until its page
// is ready to show.
WebKitWebView* NewRelatedView(WebKitWebView* asking);

}  // namespace tarvenna::engine
