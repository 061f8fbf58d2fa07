// What a window shows of a real page loading in WebKit, served from a
// local server: the status line, the bar, the caption, the address box
// following a link the user clicks, and what the user types into the box
// staying there while the page's title keeps changing.

#include <gtest/gtest.h>

#include <string>

#include <glib-object.h>
#include <gtk/gtk.h>

#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/address_box.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/widgets.h"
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
    gpointer page = testing::ViewOf(window);
    g_object_add_weak_pointer(G_OBJECT(page), &page);
    gtk_widget_hide(window.widget());
    EXPECT_TRUE(RunUntil([&] { return page == nullptr; }, std::chrono::seconds(5)))
        << "the closed window's page stayed";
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
  EXPECT_EQ(window.Caption(), "首页 - Tarvenna");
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
  ASSERT_TRUE(RunUntil([&] { return Loaded() && testing::IsMaximized(window); }));
  testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget()));
  ASSERT_TRUE(RunUntil([&] { return window.Combo1().Text() == server.Url("/next") && Loaded(); }))
      << window.Combo1().Text() << " / " << window.StatusBar1().Text();
  EXPECT_EQ(window.Caption(), "下一页 - Tarvenna");
  EXPECT_EQ(window.ProgressBar1().Fraction(), 1.0);
  // Following a link is not typing: the list stays empty.
  EXPECT_EQ(window.Combo1().ListCount(), 0);
}

// A page that renames itself five times a second, as chat and ticker pages
// do; and one that moves to another address as soon as it has opened.
constexpr const char* kTickingPage =
    "<!DOCTYPE html><html><head><meta charset=utf-8><title>0</title></head><body>"
    "<script>let n = 0; setInterval(() => { document.title = String(++n); }, 200);</script></body></html>";
constexpr const char* kMovingPage =
    "<!DOCTYPE html><html><head><meta charset=utf-8></head><body>"
    "<script>history.replaceState(null, '', '/landed'); document.title = '到了';</script></body></html>";

class TypingOverTitles : public FeedbackEngine {
 protected:
  void SetUp() override {
    server.Page("/ticking", kTickingPage);
    server.Page("/typed", kMovingPage);
    window.WebBrowser1().TitleChange.Connect([this](const std::string&) { ++titles; });
    ASSERT_TRUE(RunUntil([&] { return Loaded(); }));
    window.WebBrowser1().Navigate(server.Url("/ticking"));
    ASSERT_TRUE(TitleChanges(2));
    ASSERT_EQ(window.Combo1().Text(), server.Url("/ticking"));
  }

  // Waits for this many more title changes.
  ::testing::AssertionResult TitleChanges(int more) {
    const int until = titles + more;
    if (RunUntil([&] { return titles >= until; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "only " << titles << " title changes of " << until;
  }

  // The keys reach the box in the order typed, title changes in between.
  // Each half is waited for in the box before the titles are counted: under
  // an input method (GTK's X one is the default for Chinese) the keys land
  // a while after xdotool has pressed them, later than the titles.
  void TypeInTwoGoes(const std::string& text) {
    const auto half = text.size() / 2;
    testing::TypeText(text.substr(0, half));
    ASSERT_TRUE(RunUntil([&] { return window.Combo1().Text() == text.substr(0, half); })) << window.Combo1().Text();
    ASSERT_TRUE(TitleChanges(1));
    testing::TypeText(text.substr(half));
    ASSERT_TRUE(RunUntil([&] { return window.Combo1().Text() == text; })) << window.Combo1().Text();
    ASSERT_TRUE(TitleChanges(2));
  }

  int titles = 0;
};

TEST_F(TypingOverTitles, WhatIsTypedStaysAndEnterOpensExactlyThat) {
  testing::ClickIntoAddressBox(window);
  const std::string typed = server.Url("/typed");
  TypeInTwoGoes(typed);
  EXPECT_EQ(window.Combo1().Text(), typed);
  const auto asked_before = server.Requests().size();

  testing::PressKey("Return");

  ASSERT_TRUE(RunUntil([&] { return server.Requests().size() > asked_before; }));
  EXPECT_EQ(server.Requests().at(asked_before), "/typed");
  // Enter ended the edit: the box follows the page again, although it
  // still has the focus.
  ASSERT_TRUE(RunUntil([&] { return window.Combo1().Text() == server.Url("/landed"); }))
      << window.Combo1().Text();
  EXPECT_EQ(gtk_window_get_focus(testing::GtkWindowOf(window)), window.Combo1().Entry());
  EXPECT_EQ(window.Combo1().ListCount(), 1);
}

// What the user left half typed is the page's again once the focus has
// moved on.
TEST_F(TypingOverTitles, WithTheFocusElsewhereTheBoxFollowsThePageAgain) {
  testing::ClickIntoAddressBox(window);
  TypeInTwoGoes("half typed");
  EXPECT_EQ(window.Combo1().Text(), "half typed");

  testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget()));
  ASSERT_TRUE(RunUntil([&] { return gtk_widget_has_focus(testing::PageView(window)); }));
  ASSERT_TRUE(TitleChanges(1));
  EXPECT_EQ(window.Combo1().Text(), server.Url("/ticking"));
  EXPECT_EQ(window.Combo1().ListCount(), 0);
}

}  // namespace
}  // namespace tarvenna
