/*
 * Reads the combo box's list and finds its drop-down button by walking GTK's widget tree, then
 * clicks and types through the desktop helpers. ClickIntoAddressBox uses fatal gtest assertions,
 * which return only from it, so its caller runs on after a failure.
 */
#include "tests/support/address_box.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdint>

#include "tests/support/desktop_tools.h"
#include "tests/support/main_loop.h"

namespace tarvenna::testing {
namespace {

// gtk_container_forall also visits internal children and can't be stopped early, so once a match
// is stored the remaining calls return at once and the first one stays.
void FindToggleButton(GtkWidget* widget, gpointer found) {
  if (*static_cast<GtkWidget**>(found)) return;
  if (GTK_IS_TOGGLE_BUTTON(widget)) *static_cast<GtkWidget**>(found) = widget;
  else if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), FindToggleButton, found);
}

}  // namespace

std::vector<std::string> ListOf(const toolkit::ComboBox& box) {
  std::vector<std::string> list;
  for (std::int16_t i = 0; i < box.ListCount(); ++i) list.push_back(box.List(i));
  return list;
}

GtkWidget* DropDownButton(const toolkit::ComboBox& box) {
  GtkWidget* found = nullptr;
  gtk_container_forall(GTK_CONTAINER(box.widget()), FindToggleButton, &found);
  return found;
}

void ClickIntoAddressBox(window::BrowserWindow& window) {
  ASSERT_TRUE(RunUntil([&] {
    GtkWindow* top = GTK_WINDOW(window.widget());
    GdkWindow* shown = gtk_widget_get_window(window.widget());
    if (!shown || !gtk_window_is_active(top) || !gtk_window_is_maximized(top)) return false;
    GdkRectangle monitor;
    gdk_monitor_get_geometry(gdk_display_get_monitor_at_window(gdk_window_get_display(shown), shown), &monitor);
    // The click below takes half the allocated height, so the maximised size must be allocated,
    // not just reported.
    return gtk_widget_get_allocated_width(window.widget()) == monitor.width;
  })) << "the window never got the keyboard focus";
  ClickAt(OnScreen(window.Combo1(), 60, gtk_widget_get_allocated_height(window.Combo1().widget()) / 2));
  ASSERT_TRUE(RunUntil([&] { return gtk_widget_has_focus(window.Combo1().Entry()); }));
  PressKey("ctrl+a");
}

}  // namespace tarvenna::testing
