#pragma once
// The browser's keys and mouse buttons in a page, as other browsers have
// them: F5 and Ctrl+R refresh, Alt+Left and Alt+Right go back and forward,
// Esc stops, Ctrl+P prints, Ctrl with plus, minus, 0 or the wheel zooms;
// the mouse's back and forward buttons go back and forward. Each does what
// the window's tool bar does, through the component.
//
// A page may take the other keys for itself, as browsers let it (an
// editor's Ctrl+P, a game's F5 or Esc): WebKit hands the page every key
// first and gives back to the view only what the page did not handle, and
// only those keys act here. Going back and forward, by key or button, and
// Ctrl with the wheel are the browser's alone: WebKit claims Alt with an
// arrow as a scroll even where nothing scrolls, passes the mouse's back
// and forward buttons on to the page as a press of the main button, which
// a page cannot tell from a click, and scrolls the page with Ctrl and the
// wheel; none of these comes back unhandled. So a page cannot keep the
// user from leaving it either.

namespace tarvenna::engine::page {

class PageHost;

// The host acts on its view's keys and buttons. The view's handlers for it
// carry the host as their data, so that disconnecting the view's handlers
// by the host ends them.
void ActOnBrowserKeys(PageHost& host);

}  // namespace tarvenna::engine::page
