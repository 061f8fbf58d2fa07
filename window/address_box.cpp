// The address box: Enter completes, opens and remembers what was typed;
// choosing a remembered entry opens it.

#include "toolkit/keys.h"
#include "window/address_rules.h"
#include "window/browser_window.h"

namespace tarvenna::window {

void BrowserWindow::Combo1_Click() { WebBrowser1().Navigate(Combo1().Text()); }

// Each step reads the box anew. The list is searched exactly, letter case
// counting, and stops at the first equal entry; a new entry goes at the end.
void BrowserWindow::Combo1_KeyDown(std::int16_t KeyCode, std::int16_t /*Shift*/) {
  if (KeyCode != toolkit::kKeyEnter) return;

  const Glib::ustring typed = Combo1().Text();
  const std::string completed = CompleteAddress(typed.raw());
  if (completed != typed.raw()) Combo1().SetText(completed);

  WebBrowser1().Navigate(Combo1().Text());

  const std::int16_t count = Combo1().ListCount();
  for (std::int16_t i = 0; i < count; ++i)
    if (Combo1().List(i) == Combo1().Text()) return;
  Combo1().AddItem(Combo1().Text());
}

}  // namespace tarvenna::window
