#pragma once
// A loaded browser window on a fake component, as its start-up left it,
// with the start-up's own requests forgotten. It is freed at the end,
// shown or not.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "tests/support/fake_component.h"
#include "tests/support/main_loop.h"
#include "window/browser_window.h"

namespace tarvenna::testing {

struct FakeWindow {
  FakeWindow() : window(window::BrowserWindow::Create(factory)) {
    window.Load();
    fake = factory.made.at(0);
    fake->calls.clear();
  }
  ~FakeWindow() {
    if (!window.Visible()) {
      delete &window;
      return;
    }
    // A shown window goes once it is closed and GTK is done with it.
    gtk_widget_hide(window.widget());
    EXPECT_TRUE(RunUntil([] { return FakeComponent::live == 0; })) << "the closed window's component stayed";
  }
  FakeWindow(const FakeWindow&) = delete;
  FakeWindow& operator=(const FakeWindow&) = delete;

  FakeFactory factory;
  window::BrowserWindow& window;
  FakeComponent* fake = nullptr;
};

}  // namespace tarvenna::testing
