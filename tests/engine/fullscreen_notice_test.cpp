// A page that takes the whole screen gets a notice over it that tells how
// to leave, for a few seconds; and Esc leaves, wherever the keyboard focus
// is in the window.

#include <gtest/gtest.h>

#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "engine/page/messages.h"
#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/widgets.h"

namespace tarvenna {
namespace {

using namespace std::chrono_literals;
using testing::RunUntil;
using testing::Shows;
using window::BrowserWindow;

// The notice on screen, if any: a window of the program's own that says
// how to leave.
GtkWidget* Notice() {
  // If several windows matched, the last one in the list would be returned; null means that no
  // notice is on screen now, so callers poll this function and don't keep the pointer, as the
  // window may go at any time.
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    // A browser window is a bin too, but its child is no label, so it drops out here; an empty bin
    // gives a null child, which the test below guards against.
    GtkWidget* child = GTK_IS_BIN(w->data) ? gtk_bin_get_child(GTK_BIN(w->data)) : nullptr;
    // Unmapped windows don't count, so a notice that is merely hidden is taken as gone.
    if (gtk_widget_get_mapped(GTK_WIDGET(w->data)) && child && GTK_IS_LABEL(child) &&
        std::string(gtk_label_get_text(GTK_LABEL(child))) == engine::messages::kHowToLeaveFullscreen)
      found = GTK_WIDGET(w->data);
  }
  // Frees only the list's nodes; the windows in it still belong to GTK.
  g_list_free(windows);
  return found;
}

// This is the window's state, not the page's: the two change at different moments, so the tests
// wait for each separately.
bool Fullscreen(BrowserWindow& window) { return testing::WindowState(window) & GDK_WINDOW_STATE_FULLSCREEN; }

TEST(FullscreenNotice, TellsHowToLeaveAndEscLeaves) {
  testing::HttpServer server;
  server.TitledPage("/home", "首页");
  // The div covers the whole view, so a click at any point of it asks for full screen, which a
  // page may do only on a user's gesture. The title carries the page's own state out to the test.
  server.Page("/video",
              "<!DOCTYPE html><html><head><meta charset=utf-8><title>视频</title></head><body style='margin:0'>"
              "<div onclick='document.documentElement.requestFullscreen()'"
              " style='position:fixed;inset:0;display:block;background:#234;color:#fff'>全屏播放</div>"
              "<script>document.onfullscreenchange = () =>"
              " document.title = document.fullscreenElement ? '全屏' : '窗口';</script></body></html>");
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  BrowserWindow& window = BrowserWindow::Create(engine);
  window.Show();
  ASSERT_TRUE(RunUntil([&] { return Shows(window, "首页 - Tarvenna"); }));
  window.WebBrowser1().Navigate(server.Url("/video"));
  ASSERT_TRUE(RunUntil([&] { return Shows(window, "视频 - Tarvenna"); }));
  const auto page_says = [&](const std::string& title) {
    return RunUntil([&] { return window.WebBrowser1().LocationName() == title; });
  };

  // The notice comes over the page's top and goes by itself.
  testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget()));
  ASSERT_TRUE(page_says("全屏")) << window.WebBrowser1().LocationName();
  ASSERT_TRUE(RunUntil([&] { return Fullscreen(window); }));
  // Has to hold before going on, since the lines below hand Notice() to GTK calls that need a
  // window.
  ASSERT_TRUE(RunUntil([] { return Notice() != nullptr; })) << "no notice of how to leave";
  testing::Screenshot("fullscreen-notice");
  // Over the top of the page, in the middle.
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(Notice()), &x, &y);
  auto& page = window.WebBrowser1().Widget();
  const testing::ScreenPoint top = testing::OnScreen(page, 0, 0);
  // The notice's top edge must lie below the page's and within its upper quarter: on a page 768
  // high that starts at 0, y may be 1 to 191.
  EXPECT_GT(y, top.y);
  EXPECT_LT(y, top.y + gtk_widget_get_allocated_height(page.widget()) / 4);
  // Compares centres, with 20 pixels to spare: over a page 1024 wide at x 0, a notice 300 wide may
  // start anywhere from 342 to 382.
  EXPECT_NEAR(x + gtk_widget_get_allocated_width(Notice()) / 2,
              top.x + gtk_widget_get_allocated_width(page.widget()) / 2, 20);
  EXPECT_TRUE(RunUntil([] { return Notice() == nullptr; }, 10s)) << "the notice stayed";
  // Shows that the notice went by itself, not because full screen had ended.
  EXPECT_TRUE(Fullscreen(window));

  // Esc leaves.
  testing::PressKey("Escape");
  EXPECT_TRUE(page_says("窗口"));
  EXPECT_TRUE(RunUntil([&] { return !Fullscreen(window); }));

  // Leaving while the notice is up takes it away.
  testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget()));
  ASSERT_TRUE(page_says("全屏"));
  // Without this wait Esc might come before the notice, and the last check would pass with nothing
  // to take away.
  ASSERT_TRUE(RunUntil([] { return Notice() != nullptr; }));
  testing::PressKey("Escape");
  EXPECT_TRUE(page_says("窗口"));
  EXPECT_TRUE(RunUntil([] { return Notice() == nullptr; }));
  EXPECT_TRUE(testing::CloseAll());
}

// Where the keyboard focus is when the user presses Esc.
struct Focus {
  // Also becomes the end of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  // A function, because the parameters are made before any window exists; each test calls it on
  // its own window.
  GtkWidget* (*widget)(BrowserWindow& window);
};

void PrintTo(const Focus& focus, std::ostream* out) { *out << focus.name; }

class EscLeaves : public ::testing::TestWithParam<Focus> {};

TEST_P(EscLeaves, WhereverTheFocusIs) {
  testing::HttpServer server;
  server.TitledPage("/home", "首页");
  server.Page("/video",
              "<!DOCTYPE html><html><head><meta charset=utf-8><title>视频</title></head><body style='margin:0'>"
              "<div onclick='document.documentElement.requestFullscreen()'"
              " style='position:fixed;inset:0;display:block;background:#234;color:#fff'>全屏播放</div>"
              "<script>document.onfullscreenchange = () =>"
              " document.title = document.fullscreenElement ? '全屏' : '窗口';</script></body></html>");
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  BrowserWindow& window = BrowserWindow::Create(engine);
  window.Show();
  ASSERT_TRUE(RunUntil([&] { return Shows(window, "首页 - Tarvenna"); }));
  window.WebBrowser1().Navigate(server.Url("/video"));
  ASSERT_TRUE(RunUntil([&] { return Shows(window, "视频 - Tarvenna"); }));
  testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget()));
  ASSERT_TRUE(RunUntil([&] { return window.WebBrowser1().LocationName() == "全屏" && Fullscreen(window); }));

  GtkWidget* focus = GetParam().widget(window);
  // Only now, after the click that began full screen, since that click gives the page the focus.
  // The key goes to whatever has the keyboard, so the wait below comes before Esc.
  gtk_widget_grab_focus(focus);
  ASSERT_TRUE(RunUntil([&] { return gtk_widget_has_focus(focus) && testing::IsActive(window); }));
  testing::PressKey("Escape");
  EXPECT_TRUE(RunUntil([&] { return window.WebBrowser1().LocationName() == "窗口"; }))
      << window.WebBrowser1().LocationName();
  EXPECT_TRUE(RunUntil([&] { return !Fullscreen(window); }));
  EXPECT_TRUE(testing::CloseAll());
}

// In the first case the page itself gets the key; in the others the focus is on one of the
// window's own controls, and Esc must still reach the full screen page.
INSTANTIATE_TEST_SUITE_P(
    Focused, EscLeaves,
    ::testing::Values(Focus{"ThePage", [](BrowserWindow& w) { return testing::PageView(w); }},
                      Focus{"TheAddressBox", [](BrowserWindow& w) { return w.Combo1().Entry(); }},
                      Focus{"AButton", [](BrowserWindow& w) { return w.Command3().widget(); }},
                      Focus{"GoButton", [](BrowserWindow& w) { return w.Command6().widget(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvenna
