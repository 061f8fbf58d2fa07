// Back leaves a page that adds entries to the window's history by itself,
// on its load and again whenever the user goes back: one press of Back, by
// the button, Alt+Left or the mouse's back button, goes to the page before
// it. An entry a page adds in answer to the user's click is a step of its
// own: Back goes to where the page was before the click.

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>

#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/widgets.h"
#include "window/browser_window.h"

namespace tarvenna {
namespace {

using testing::Page;
using testing::RunUntil;
using window::BrowserWindow;

class History : public ::testing::Test {
 protected:
  History() {
    server.TitledPage("/home", "首页");
    server.TitledPage("/before", "之前");
    // Adds an entry as it loads, and another whenever the user leaves one.
    server.Page("/trap", Page("陷阱", "<div style='" + std::string(testing::kCover) + "'>陷阱</div>") +
                             "<script>let n = 0;"
                             "const stay = () => history.pushState({n: ++n}, '', '?' + n);"
                             "addEventListener('load', stay); addEventListener('popstate', stay);</script>");
    // Adds an entry when clicked.
    server.Page("/steps", Page("第一步", "<div onclick=\"history.pushState({}, '', '?2'); document.title = '第二步'\" "
                                         "style='" + std::string(testing::kCover) + "'>下一步</div>"));
  }
  void SetUp() override {
    window.Show();
    ASSERT_TRUE(Shows("首页"));
    window.WebBrowser1().Navigate(server.Url("/before"));
    ASSERT_TRUE(Shows("之前"));
  }
  void TearDown() override { EXPECT_TRUE(testing::CloseAll()); }

  bool Shows(const std::string& title) {
    return RunUntil([&] { return testing::Shows(window, title + " - Tarvenna"); });
  }
  bool At(const std::string& address) {
    return RunUntil([&] { return window.WebBrowser1().LocationURL() == address; });
  }
  int Requested(const std::string& path) const {
    return static_cast<int>(std::count(server.Requests().begin(), server.Requests().end(), path));
  }

 public:
  testing::HttpServer server;
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  BrowserWindow& window = BrowserWindow::Create(engine);
};

// The user's ways back, each pressed once.
struct Way {
  const char* name;
  void (*back)(History&);
};

void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

const Way kWays[] = {
    {"BackButton", [](History& t) { testing::ClickAt(testing::OnScreen(t.window.Command1())); }},
    {"AltLeft",
     [](History& t) {
       // Into the page first, as the user clicks into it.
       GtkWidget* page = testing::PageView(t.window);
       testing::ClickAt(testing::OnScreen(page, 30, gtk_widget_get_allocated_height(page) - 30));
       ASSERT_TRUE(RunUntil([&] { return gtk_widget_has_focus(page); })) << "the page never got the focus";
       testing::PressKey("alt+Left");
     }},
    {"MouseBackButton", [](History& t) { testing::ClickAt(testing::OnScreen(testing::PageView(t.window)), 8); }},
};

class OneBack : public History, public ::testing::WithParamInterface<Way> {};

TEST_P(OneBack, LeavesAPageThatAddsEntriesByItself) {
  window.WebBrowser1().Navigate(server.Url("/trap"));
  ASSERT_TRUE(Shows("陷阱"));
  ASSERT_TRUE(At(server.Url("/trap?1"))) << window.WebBrowser1().LocationURL();

  GetParam().back(*this);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(Shows("之前")) << window.Caption() << " at " << window.WebBrowser1().LocationURL();
  EXPECT_EQ(window.WebBrowser1().LocationURL(), server.Url("/before"));
}

TEST_P(OneBack, TakesAStepAPageAddedOnAClick) {
  window.WebBrowser1().Navigate(server.Url("/steps"));
  ASSERT_TRUE(Shows("第一步"));
  testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget()));
  ASSERT_TRUE(At(server.Url("/steps?2"))) << window.WebBrowser1().LocationURL();
  ASSERT_TRUE(RunUntil([&] { return window.WebBrowser1().LocationName() == "第二步"; }));

  GetParam().back(*this);
  if (HasFatalFailure()) return;
  // The same page, where it was before the click.
  EXPECT_TRUE(At(server.Url("/steps"))) << window.WebBrowser1().LocationURL();
  EXPECT_EQ(window.WebBrowser1().LocationName(), "第二步");
  EXPECT_EQ(Requested("/steps"), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, OneBack, ::testing::ValuesIn(kWays),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvenna
