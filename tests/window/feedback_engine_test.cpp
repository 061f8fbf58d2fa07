// What a window shows of a real page loading in WebKit, served from a
// local server: the status line, the bar, the caption, and the address box
// following a link the user clicks.

#include <gtest/gtest.h>

#include <string>

#include <glib-object.h>

#include "engine/webkit_engine.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "window/browser_window.h"

namespace tarvenna {
namespace {

using testing::RunUntil;

// A link over the whole page, so a click anywhere on it follows the link.
std::string PageWithLink(const std::string& title, const std::string& href) {
  return "<!DOCTYPE html><html><head><meta charset=utf-8><title>" + title +
         "</title></head><body style='margin:0'><a href='" + href +
         "' style='position:fixed;inset:0;display:block;background:#cde'>" + title + "</a></body></html>";
}

class FeedbackEngine : public ::testing::Test {
 protected:
  FeedbackEngine() {
    server.Page("/home", PageWithLink("首页", "/next"));
    server.TitledPage("/next", "下一页");
    server.StalledPage("/stalled");
    window.Show();
  }
  ~FeedbackEngine() override {
    // The window frees itself once closed, and its page with it.
    gpointer page = window.WebBrowser1().Widget().gobj();
    g_object_add_weak_pointer(G_OBJECT(page), &page);
    window.hide();
    RunUntil([&] { return page == nullptr; }, std::chrono::seconds(5));
    if (page) g_object_remove_weak_pointer(G_OBJECT(page), &page);
  }

  bool Loaded() { return window.StatusBar1().Text() == "下载完成"; }

  testing::HttpServer server;
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  window::BrowserWindow& window = window::BrowserWindow::Create(engine);
};

TEST_F(FeedbackEngine, AFinishedLoadShowsDoneAFullBarAndThePageName) {
  ASSERT_TRUE(RunUntil([&] { return Loaded(); })) << window.StatusBar1().Text();
  // All three come together with the end of the load.
  EXPECT_EQ(window.get_title(), "首页 - Tarvenna");
  EXPECT_EQ(window.ProgressBar1().Fraction(), 1.0);
  EXPECT_EQ(window.ProgressBar1().Value(), window.ProgressBar1().Max());
  EXPECT_EQ(window.Combo1().Text(), server.Url("/home"));
}

TEST_F(FeedbackEngine, APageStillLoadingShowsDownloading) {
  ASSERT_TRUE(RunUntil([&] { return Loaded(); }));
  window.WebBrowser1().Navigate(server.Url("/stalled"));
  ASSERT_TRUE(RunUntil([&] {
    const auto& asked = server.Requests();
    return window.StatusBar1().Text() == "正在下载...." && !asked.empty() && asked.back() == "/stalled";
  })) << window.StatusBar1().Text();
  // The server holds the rest of the page back: it stays loading.
  testing::RunFor(std::chrono::milliseconds(300));
  EXPECT_EQ(window.StatusBar1().Text(), "正在下载....");
  EXPECT_LT(window.ProgressBar1().Fraction(), 1.0);
}

TEST_F(FeedbackEngine, TheAddressBoxFollowsAClickedLink) {
  ASSERT_TRUE(RunUntil([&] { return Loaded() && window.is_maximized(); }));
  testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget()));
  ASSERT_TRUE(RunUntil([&] { return window.Combo1().Text() == server.Url("/next") && Loaded(); }))
      << window.Combo1().Text() << " / " << window.StatusBar1().Text();
  EXPECT_EQ(window.get_title(), "下一页 - Tarvenna");
  EXPECT_EQ(window.ProgressBar1().Fraction(), 1.0);
  // Following a link is not typing: the list stays empty.
  EXPECT_EQ(window.Combo1().ListCount(), 0);
}

}  // namespace
}  // namespace tarvenna
