#pragma once
// Tab out of a page moves the focus one control on, not two.
//
// When Tab leaves a page's last (or Shift+Tab its first) focusable element,
// WebKit moves the focus out of the page to the window's next control, and
// it also hands the same key event back to the window as one the page did
// not handle, whose Tab moves the focus on once more: Tab from a page would
// skip the window's first control, Shift+Tab the control before the page.
// Which of the two comes first depends on the web process. Whichever does,
// the second one is kept from moving the focus again.

namespace tarvenna::engine::page {

class PageHost;

// Holds the second move through the host, which hears of the window's
// keys and moves of the focus.
void MoveFocusOnceOnTabOut(PageHost& host);

}  // namespace tarvenna::engine::page
