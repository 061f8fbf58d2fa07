// What a window shows of a real page loading in WebKit, served from a
// local server: the status line, the bar, the caption, the address box
// following a link the user clicks and a page that moves within itself,
// and what the user types into the box staying there while the page's
// title or address keeps changing.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include <glib-object.h>
#include <gtk/gtk.h>

#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/address_box.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/http_server.h"
#include "base/signal.h"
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

// A page that changes its address with no load: a script's pushState or
// replaceState, a link to a place in the page, Back and Forward between
// such places. The box shows where the page is, so Refresh loads what the
// box shows.
struct Move {
  const char* name;
  std::function<void(window::BrowserWindow&)> move;
  const char* shown;      // the path and the rest the box shows then
  const char* refreshed;  // the path Refresh asks the server for
};

void PrintTo(const Move& move, std::ostream* out) { *out << move.name; }

void Run(window::BrowserWindow& window, const std::string& script) {
  ASSERT_TRUE(testing::Evaluate(testing::ViewOf(window), script + "; 'done'") == "done") << script;
}

// Moves within the page, and waits for the page to be there.
void PushState(window::BrowserWindow& window) {
  Run(window, "history.pushState(null, '', '/secure/login.html?pushed')");
}

bool PageAt(window::BrowserWindow& window, const std::string& path) {
  return testing::Evaluate(testing::ViewOf(window), "location.pathname + location.search + location.hash") == path;
}

// The page is there, and the box shows it.
void Pushed(window::BrowserWindow& window) {
  constexpr std::string_view kPushed = "/secure/login.html?pushed";
  ASSERT_TRUE(RunUntil([&] {
    const std::string shown = window.Combo1().Text();
    return PageAt(window, std::string(kPushed)) && shown.size() > kPushed.size() &&
           shown.compare(shown.size() - kPushed.size(), kPushed.size(), kPushed) == 0;
  })) << "the box shows " << window.Combo1().Text();
}

const Move kMoves[] = {
    {"PushState", PushState, "/secure/login.html?pushed", "/secure/login.html"},
    {"ReplaceState", [](window::BrowserWindow& w) { Run(w, "history.replaceState(null, '', '/replaced.html')"); },
     "/replaced.html", "/replaced.html"},
    // The user clicks a link to a place further down the page.
    {"LinkToAPlaceInThePage",
     [](window::BrowserWindow& w) { testing::ClickAt(testing::OnScreen(w.WebBrowser1().Widget())); },
     "/spoof-push.html#part", "/spoof-push.html"},
    {"BackWithinThePage",
     [](window::BrowserWindow& w) {
       PushState(w);
       Pushed(w);
       w.Command1_Click();
     },
     "/spoof-push.html", "/spoof-push.html"},
    {"ForwardWithinThePage",
     [](window::BrowserWindow& w) {
       PushState(w);
       Pushed(w);
       w.Command1_Click();
       ASSERT_TRUE(RunUntil([&] { return PageAt(w, "/spoof-push.html"); }));
       w.Command2_Click();
     },
     "/secure/login.html?pushed", "/secure/login.html"},
};

class MovingPage : public FeedbackEngine, public ::testing::WithParamInterface<Move> {
 protected:
  // The window outlives the count: it goes with the fixture's base.
  ~MovingPage() override { counting.Disconnect(); }

  int begun = 0;  // downloads begun since the page was shown
  base::Connection counting;
};

TEST_P(MovingPage, TheBoxFollowsAndRefreshLoadsWhatItShows) {
  server.Page("/spoof-push.html", PageWithLink("不动的页面", "#part"));
  server.TitledPage("/secure/login.html", "登录");
  server.TitledPage("/replaced.html", "换过的页面");
  ASSERT_TRUE(RunUntil([&] { return Loaded() && testing::IsMaximized(window); }));
  window.WebBrowser1().Navigate(server.Url("/spoof-push.html"));
  ASSERT_TRUE(RunUntil([&] { return Loaded() && window.Combo1().Text() == server.Url("/spoof-push.html"); }))
      << window.Combo1().Text();
  counting = window.WebBrowser1().DownloadBegin.Connect([this] { ++begun; });

  GetParam().move(window);
  ASSERT_TRUE(RunUntil([&] { return PageAt(window, GetParam().shown); }));
  EXPECT_TRUE(RunUntil([&] { return window.Combo1().Text() == server.Url(GetParam().shown); }))
      << "the box shows " << window.Combo1().Text();
  // Nothing was loaded: the caption and the list stay.
  EXPECT_EQ(begun, 0);
  EXPECT_EQ(window.Caption(), "不动的页面 - Tarvenna");
  EXPECT_EQ(window.Combo1().ListCount(), 0);

  const auto asked = server.Requests().size();
  window.Command3_Click();
  ASSERT_TRUE(RunUntil([&] { return server.Requests().size() > asked; }));
  EXPECT_EQ(server.Requests().at(asked), GetParam().refreshed);
}

INSTANTIATE_TEST_SUITE_P(Moves, MovingPage, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.name); });

// A page that renames itself five times a second, as chat and ticker pages
// do; one that moves on within itself as often, as slide shows and feeds
// that keep their place in the address do; and one that moves to another
// address as soon as it has opened.
constexpr const char* kTickingPage =
    "<!DOCTYPE html><html><head><meta charset=utf-8><title>0</title></head><body>"
    "<script>let n = 0; setInterval(() => { document.title = String(++n); }, 200);</script></body></html>";
constexpr const char* kMovingOnPage =
    "<!DOCTYPE html><html><head><meta charset=utf-8><title>走着</title></head><body>"
    "<script>let n = 0; setInterval(() => { history.pushState(null, '', '/moving?' + ++n); }, 200);</script>"
    "</body></html>";
constexpr const char* kMovingPage =
    "<!DOCTYPE html><html><head><meta charset=utf-8></head><body>"
    "<script>history.replaceState(null, '', '/landed'); document.title = '到了';</script></body></html>";

// A page that keeps changing while the user types, at path.
struct Changing {
  const char* name;
  const char* path;
  const char* page;
};

void PrintTo(const Changing& changing, std::ostream* out) { *out << changing.name; }

class TypingOverChanges : public FeedbackEngine, public ::testing::WithParamInterface<Changing> {
 protected:
  void SetUp() override {
    server.Page(GetParam().path, GetParam().page);
    server.Page("/typed", kMovingPage);
    window.WebBrowser1().TitleChange.Connect([this](const std::string&) { ++titles; });
    ASSERT_TRUE(RunUntil([&] { return Loaded(); }));
    window.WebBrowser1().Navigate(server.Url(GetParam().path));
    ASSERT_TRUE(TitleChanges(2));
    ASSERT_TRUE(FollowsThePage());
  }

  // The box shows where the page is now.
  ::testing::AssertionResult FollowsThePage() {
    const std::string at = window.WebBrowser1().LocationURL();
    if (at.rfind(server.Url(GetParam().path), 0) != 0) return ::testing::AssertionFailure() << "the page is at " << at;
    if (window.Combo1().Text() != at)
      return ::testing::AssertionFailure() << "the box shows " << window.Combo1().Text();
    return ::testing::AssertionSuccess();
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

TEST_P(TypingOverChanges, WhatIsTypedStaysAndEnterOpensExactlyThat) {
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
TEST_P(TypingOverChanges, WithTheFocusElsewhereTheBoxFollowsThePageAgain) {
  testing::ClickIntoAddressBox(window);
  TypeInTwoGoes("half typed");
  EXPECT_EQ(window.Combo1().Text(), "half typed");

  testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget()));
  ASSERT_TRUE(RunUntil([&] { return gtk_widget_has_focus(testing::PageView(window)); }));
  ASSERT_TRUE(TitleChanges(1));
  EXPECT_TRUE(FollowsThePage());
  EXPECT_EQ(window.Combo1().ListCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, TypingOverChanges,
                         ::testing::Values(Changing{"Renamed", "/ticking", kTickingPage},
                                           Changing{"MovedOn", "/moving", kMovingOnPage}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvenna
