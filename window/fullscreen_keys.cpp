// Esc gives back the whole screen a page took, wherever the keyboard focus
// is in the window: in the page, WebKit itself would; in the address box
// or on a button, nothing did, and the user was left with a page over the
// whole screen and no way out they could see. The window leaves full
// screen, and the page follows. While the page has no full screen, Esc is
// the focused control's, or the page's.

#include "toolkit/window_keys.h"
#include "window/browser_window.h"

namespace tarvenna::window {

void BrowserWindow::ListenForFullscreenKeys() {
  toolkit::ActOnWindowKeysWhen(
      *this, {"Escape"}, [this] { return WebBrowser1().Composing(); },
      [this] {
        if (!WebBrowser1().PageFullscreen()) return false;
        LeaveFullscreen();
        return true;
      });
}

}  // namespace tarvenna::window
