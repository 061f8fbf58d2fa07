#pragma once
// The browser's keys and mouse buttons in a page, as other browsers have
// them: F5 and Ctrl+R refresh, Alt+Left and Alt+Right go back and forward,
// Esc stops, Ctrl+P prints, Ctrl with plus, minus, 0 or the wheel zooms;
// the mouse's back and forward buttons go back and forward. Each does what
// the window's tool bar does, through the component.
//
// A page may take any of the keys for itself, as browsers let it (an
// editor's Ctrl+P, a game's F5 or Esc): WebKit hands the page every key
// first and gives back to the view only what the page did not handle, and
// only those keys act here. The back and forward buttons and Ctrl with the
// wheel are the browser's alone: WebKit passes those buttons on to the
// page as a press of the main button, which a page cannot tell from a
// click, and it scrolls the page with Ctrl and the wheel, so neither comes
// back unhandled.

typedef struct _WebKitWebView WebKitWebView;

namespace tarvenna::engine {

class BrowserComponent;

// The component acts on the view's keys and buttons. The view's handlers
// for it carry the component as their data, so that disconnecting the
// view's handlers by the component ends them.
void ActOnBrowserKeys(WebKitWebView* view, BrowserComponent& component);

}  // namespace tarvenna::engine
