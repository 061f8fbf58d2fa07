// The address box: Enter completes, opens and remembers what was typed;
// choosing a remembered entry opens it.

#include "toolkit/keys.h"
#include "window/address_entry.h"
#include "window/browser_window.h"

namespace tarvenna::window {

void BrowserWindow::Combo1_Click() { WebBrowser1().Navigate(Combo1().Text()); }

void BrowserWindow::Combo1_KeyDown(std::int16_t KeyCode, std::int16_t /*Shift*/) {
  if (KeyCode != toolkit::kKeyEnter) return;
  EnterAddress(Combo1(), [&](const std::string& address) { WebBrowser1().Navigate(address); });
}

}  // namespace tarvenna::window
