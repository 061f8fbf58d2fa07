// A page asks for a new window: it gets a whole new browser window of its
// own, which runs its own start-up and then shows what the page asked for.

#include "window/browser_window.h"

namespace tarvenna::window {

void BrowserWindow::WebBrowser1_NewWindow2(std::shared_ptr<engine::AutomationObject>& ppDisp,
                                           bool& /*Cancel*/) {
  BrowserWindow& window = Create(factory_);
  bool handed_over = false;
  try {
    // Reaching the component loads the window, start-up and all.
    window.WebBrowser1().SetRegisterAsBrowser(true);
    ppDisp = window.WebBrowser1().Object();
    handed_over = true;
    window.Show();
  } catch (...) {
    // Nobody else will ever hold a window that was not shown; what ppDisp
    // held before the hand-over is left as it was.
    if (handed_over) ppDisp.reset();
    delete &window;
    throw;
  }
}

}  // namespace tarvenna::window
