// A page asks for a new window: it gets a whole new browser window of its
// own, which runs its own start-up and then shows what the page asked for.

#include "window/browser_window.h"

namespace tarvenna::window {

void BrowserWindow::WebBrowser1_NewWindow2(std::shared_ptr<engine::AutomationObject>& ppDisp,
                                           bool& /*Cancel*/) {
  BrowserWindow& window = Create(factory_);
  try {
    // Reaching the component loads the window, start-up and all.
    window.WebBrowser1().SetRegisterAsBrowser(true);
    ppDisp = window.WebBrowser1().Object();
    window.Show();
  } catch (...) {
    // Nobody else will ever hold a window that was not shown.
    ppDisp.reset();
    delete &window;
    throw;
  }
}

}  // namespace tarvenna::window
