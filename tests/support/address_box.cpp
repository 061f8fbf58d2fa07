/*
 * Reads the address box's list, finds its drop-down button, and puts the keyboard focus into the
 * box by real pointer clicks and key presses. Click and key press each wait first for the state
 * they depend on.
 */
#include "tests/support/address_box.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdint>

#include <gdkmm/screen.h>
#include <gtkmm/entry.h>

#include "tests/support/desktop_tools.h"
#include "tests/support/main_loop.h"

namespace tarvenna::testing {
namespace {

// Goes depth first and stores the first toggle button in found, which must start out null: once it
// is set, later calls return at once.
void FindToggleButton(GtkWidget* widget, gpointer found) {
  if (*static_cast<GtkWidget**>(found)) return;
  if (GTK_IS_TOGGLE_BUTTON(widget)) *static_cast<GtkWidget**>(found) = widget;
  else if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), FindToggleButton, found);
}

}  // namespace

std::vector<std::string> ListOf(const toolkit::ComboBox& box) {
  std::vector<std::string> list;
  for (std::int16_t i = 0; i < box.ListCount(); ++i) list.push_back(box.List(i).raw());
  return list;
}

Gtk::Widget* DropDownButton(Gtk::Widget& box) {
  GtkWidget* found = nullptr;
  gtk_container_forall(GTK_CONTAINER(box.gobj()), FindToggleButton, &found);
  return found ? Glib::wrap(found) : nullptr;
}

void ClickIntoAddressBox(window::BrowserWindow& window) {
  ASSERT_TRUE(RunUntil([&] {
    return window.is_active() && window.is_maximized() &&
           window.get_allocated_width() == window.get_screen()->get_width();
  })) << "the window never got the keyboard focus";
  // Aims 60 pixels in from the left at half height: (60, 15) in a box 30 high.
  ClickAt(OnScreen(window.Combo1(), 60, window.Combo1().get_allocated_height() / 2));
  ASSERT_TRUE(RunUntil([&] { return window.Combo1().get_entry()->has_focus(); }));
  PressKey("ctrl+a");
}

}  // namespace tarvenna::testing
