#pragma once
// The address box as the tests read it and as a user reaches it.

#include <string>
#include <vector>

#include "toolkit/combo_box.h"
#include "window/browser_window.h"

namespace tarvenna::testing {

// The entries of the box's list, first to last, byte for byte.
std::vector<std::string> ListOf(const toolkit::ComboBox& box);

// The button beside the text that drops the list down, found among the
// box's internal children; null when there is none.
GtkWidget* DropDownButton(const toolkit::ComboBox& box);

// The user clicks into the address box of the window, once the window is
// active and maximised on the display, and selects what is there, so that
// what is typed next replaces it.
void ClickIntoAddressBox(window::BrowserWindow& window);

}  // namespace tarvenna::testing
