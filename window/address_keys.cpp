// Ctrl+L, Alt+D and F6 take the keyboard to the address box from anywhere
// in the window, its text selected so that what is typed replaces it, as
// in every browser. They are the window's keys, not the page's: a page
// that keeps every key for itself cannot keep the user from the box.

#include "toolkit/window_keys.h"
#include "window/browser_window.h"

namespace tarvenna::window {

void BrowserWindow::ListenForAddressKeys() {
  toolkit::ActOnWindowKeys(
      *this, {"<Control>l", "<Alt>d", "F6"}, [this] { return WebBrowser1().Composing(); },
      [this] { Combo1().FocusText(); });
}

}  // namespace tarvenna::window
