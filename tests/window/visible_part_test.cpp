// What the window tells its component the user sees of the page, and how
// wide the page's bottom left corner is before the progress bar, at each
// size a browser window can have: the page keeps its size, the window's
// edges cut it off and the status line lies over its lower part in a
// short window.

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <functional>

#include "engine/webkit_component.h"
#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/widgets.h"
#include "window/browser_window.h"

namespace tarvenna {
namespace {

using testing::RunUntil;
using window::BrowserWindow;

// The page lies at 0,56 and is 1017 x 649; the progress bar at 680,696
// (over the page's last 9 rows) is 17 high; the status line is 20 high.
TEST(VisiblePart, IsWhatTheWindowLeavesInSightAtEverySize) {
  testing::HttpServer server;
  server.TitledPage("/home", "首页");
  engine::WebKitEngine engine({.home_address = server.Url("/home")});
  BrowserWindow& window = BrowserWindow::Create(engine);
  auto& page = dynamic_cast<engine::WebKitComponent&>(window.WebBrowser1());
  // Before the page is laid out there is nothing to see.
  EXPECT_EQ(page.Visible().seen.width, 0);
  window.Show();
  ASSERT_TRUE(RunUntil([&] {
    return testing::Shows(window, "首页 - Tarvenna") &&
           (testing::WindowState(window) & GDK_WINDOW_STATE_MAXIMIZED) && window.Form().Width() == 1024;
  }));
  const int maximised_height = window.Form().Height();
  ASSERT_GE(maximised_height, 56 + 649 + 20) << "the display is too short for the page to end above the status line";
  const struct {
    const char* name;
    std::function<void()> make;
    int width, height;         // of the client area
    int seen_width, seen_height;
    int clear;                 // at the bottom left, 20 pixels high
  } sizes[] = {
      // The progress bar's top 9 rows lie over the page's lowest ones.
      {"maximised", [] {}, 1024, maximised_height, 1017, 649, 680},
      {"restored", [&] { gtk_window_unmaximize(testing::GtkWindowOf(window)); }, 312, 206, 312, 130, 312},
      {"800x560", [&] { gtk_window_resize(testing::GtkWindowOf(window), 800, 560); }, 800, 560, 800, 484, 800},
      // The status line from 696 covers the page's last 9 rows, and the
      // progress bar lies over the status line, below what is seen.
      {"1024x716", [&] { gtk_window_resize(testing::GtkWindowOf(window), 1024, 716); }, 1024, 716, 1017, 640, 1017},
      // The status line from 700: the bar's top 4 rows lie in sight.
      {"1024x720", [&] { gtk_window_resize(testing::GtkWindowOf(window), 1024, 720); }, 1024, 720, 1017, 644, 680},
  };
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.name);
    size.make();
    ASSERT_TRUE(RunUntil([&] {
      return window.Form().Width() == size.width && window.Form().Height() == size.height;
    })) << "the window is " << window.Form().Width() << "x" << window.Form().Height();
    const toolkit::Rect seen = page.Visible().seen;
    EXPECT_EQ(seen.x, 0);
    EXPECT_EQ(seen.y, 0);
    EXPECT_EQ(seen.width, size.seen_width);
    EXPECT_EQ(seen.height, size.seen_height);
    EXPECT_EQ(page.Visible().ClearWidthAtBottomLeft(20), size.clear);
  }
  EXPECT_TRUE(testing::CloseAll());
}

}  // namespace
}  // namespace tarvenna
