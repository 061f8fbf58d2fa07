// Typing an address, Enter, the tool bar's buttons and Go, on the real
// engine with pages from a local server, keys typed through the X server.

#include <gtest/gtest.h>

#include <glib-object.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/webkit_engine.h"
#include "tests/support/address_box.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/failure_recorder.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/widgets.h"
#include "window/browser_window.h"

namespace tarvenna {
namespace {

using testing::ListOf;
using testing::RunUntil;
using Texts = std::vector<std::string>;
using namespace std::chrono_literals;

constexpr const char* kDownloading = "正在下载....";
constexpr const char* kDownloaded = "下载完成";

// One window on the real engine, whose home page is the server's /home,
// shown and done with its home page.
class Navigation : public ::testing::Test {
 protected:
  Navigation() : engine({server.Url("/home")}), window(window::BrowserWindow::Create(engine)) {
    server.TitledPage("/home", "首页");
    server.TitledPage("/a", "页面A");
    server.TitledPage("/b", "页面B");
    server.StalledPage("/slow");
    g_object_weak_ref(G_OBJECT(window.widget()), [](gpointer gone, GObject*) { *static_cast<bool*>(gone) = true; },
                      &gone);
    window.Show();
  }
  ~Navigation() override {
    gtk_widget_hide(window.widget());
    EXPECT_TRUE(RunUntil([&] { return gone; }));
  }

  void SetUp() override { ASSERT_TRUE(Shows("首页", server.Url("/home"))); }

  // The page has loaded, the caption names it and the box shows its address.
  bool Shows(const std::string& title, const std::string& address) {
    const bool shown = RunUntil([&] {
      return window.Caption() == title + " - Tarvenna" && window.StatusBar1().Text() == kDownloaded &&
             window.Combo1().Text() == address;
    });
    EXPECT_TRUE(shown) << "caption \"" << window.Caption() << "\", status \"" << window.StatusBar1().Text()
                       << "\", box \"" << window.Combo1().Text() << "\"";
    return shown;
  }

  int Requested(const std::string& path) {
    return static_cast<int>(std::count(server.Requests().begin(), server.Requests().end(), path));
  }
  void Go(const std::string& text) {
    window.Combo1().SetText(text);
    gtk_button_clicked(GTK_BUTTON(window.Command6().widget()));
  }

  testing::HttpServer server;
  engine::WebKitEngine engine;
  window::BrowserWindow& window;
  bool gone = false;
};

// ---------------------------------------------------------------------------
// Typing a bare host and pressing Enter, with or without modifiers.

class TypeAndEnter : public Navigation, public ::testing::WithParamInterface<const char*> {};

TEST_P(TypeAndEnter, LoadsTheCompletedAddressAndRemembersIt) {
  testing::ClickIntoAddressBox(window);
  const std::string typed = server.HostPort("/a");
  testing::TypeText(typed);
  ASSERT_TRUE(RunUntil([&] { return window.Combo1().Text() == typed; })) << window.Combo1().Text();
  EXPECT_EQ(Requested("/a"), 0);

  testing::PressKey(GetParam());

  ASSERT_TRUE(Shows("页面A", server.Url("/a")));
  // Go, had it been pressed too, would say so only a moment later.
  testing::RunFor(600ms);
  EXPECT_EQ(ListOf(window.Combo1()), Texts{server.Url("/a")});
  EXPECT_EQ(Requested("/a"), 1);
  EXPECT_EQ(gtk_window_get_focus(testing::GtkWindowOf(window)), window.Combo1().Entry());
}

INSTANTIATE_TEST_SUITE_P(Keys, TypeAndEnter, ::testing::Values("Return", "shift+Return", "ctrl+Return", "KP_Enter"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           for (const char* c = info.param; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

// Blanks typed after the address stay in the box and in the list, as typed;
// the page loads from the address without them.
TEST_F(Navigation, EnterRemembersBlanksAfterTheAddressAndLoadsWithoutThem) {
  testing::ClickIntoAddressBox(window);
  const std::string typed = server.HostPort("/a") + "  ";
  testing::TypeText(typed);
  ASSERT_TRUE(RunUntil([&] { return window.Combo1().Text() == typed; })) << window.Combo1().Text();

  testing::PressKey("Return");

  ASSERT_TRUE(Shows("页面A", server.Url("/a")));
  EXPECT_EQ(ListOf(window.Combo1()), Texts{"http://" + typed});
  EXPECT_EQ(Requested("/a"), 1);
}

// The home page is named only after the user has begun to type: what was
// typed stays in the box, and Enter opens it.
class NamedLate : public Navigation {
 protected:
  NamedLate() {
    // The home page's head comes without its title; the rest waits until
    // the test lets it go. The server outlives the body: what it holds is
    // kept apart.
    server.Handle("/home", [held = held_](SoupServerMessage* message) {
      soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
      SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
      soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
      soup_message_headers_set_content_type(headers, "text/html; charset=utf-8", nullptr);
      static constexpr std::string_view kHead = "<!DOCTYPE html><html><head>";
      soup_message_body_append(soup_server_message_get_response_body(message), SOUP_MEMORY_STATIC, kHead.data(),
                               kHead.size());
      *held = SOUP_SERVER_MESSAGE(g_object_ref(message));
    });
  }
  void SetUp() override {}

  // The rest of the home page, its title first.
  void LetTheHomePageGo() {
    SoupServerMessage* message = std::exchange(*held_, nullptr);
    SoupMessageBody* body = soup_server_message_get_response_body(message);
    static constexpr std::string_view kRest = "<title>首页</title></head><body>主页</body></html>";
    soup_message_body_append(body, SOUP_MEMORY_STATIC, kRest.data(), kRest.size());
    soup_message_body_complete(body);
    soup_server_message_unpause(message);
    g_object_unref(message);
  }

  std::shared_ptr<SoupServerMessage*> held_ = std::make_shared<SoupServerMessage*>(nullptr);
};

TEST_F(NamedLate, WhatIsTypedBeforeThePageIsNamedStaysAndEnterOpensIt) {
  ASSERT_TRUE(RunUntil([&] { return *held_ != nullptr; })) << "the home page was never asked for";
  testing::ClickIntoAddressBox(window);
  const std::string typed = server.HostPort("/a");
  testing::TypeText(typed);
  ASSERT_TRUE(RunUntil([&] { return window.Combo1().Text() == typed; })) << window.Combo1().Text();

  LetTheHomePageGo();
  ASSERT_TRUE(RunUntil([&] {
    return window.Caption() == "首页 - Tarvenna" && window.StatusBar1().Text() == kDownloaded;
  })) << window.Caption();
  EXPECT_EQ(window.Combo1().Text(), typed);

  testing::PressKey("Return");
  ASSERT_TRUE(Shows("页面A", server.Url("/a")));
  EXPECT_EQ(ListOf(window.Combo1()), Texts{server.Url("/a")});
  EXPECT_EQ(Requested("/home"), 1);
}

// ---------------------------------------------------------------------------
// The tool bar.

TEST_F(Navigation, BackAndForwardBetweenTwoPages) {
  Go(server.Url("/a"));
  ASSERT_TRUE(Shows("页面A", server.Url("/a")));
  Go(server.Url("/b"));
  ASSERT_TRUE(Shows("页面B", server.Url("/b")));

  gtk_button_clicked(GTK_BUTTON(window.Command1().widget()));
  ASSERT_TRUE(Shows("页面A", server.Url("/a")));
  gtk_button_clicked(GTK_BUTTON(window.Command1().widget()));
  ASSERT_TRUE(Shows("首页", server.Url("/home")));
  gtk_button_clicked(GTK_BUTTON(window.Command2().widget()));
  ASSERT_TRUE(Shows("页面A", server.Url("/a")));
  gtk_button_clicked(GTK_BUTTON(window.Command2().widget()));
  ASSERT_TRUE(Shows("页面B", server.Url("/b")));
  // Only Enter remembers addresses.
  EXPECT_EQ(ListOf(window.Combo1()), Texts{});
}

// Every top-level window GTK has, shown or not.
guint TopLevelCount() {
  GList* windows = gtk_window_list_toplevels();
  const guint count = g_list_length(windows);
  g_list_free(windows);
  return count;
}

// The engine refuses to go where there is nothing; the window shows no sign
// of it: no message, no new window, no load.
TEST_F(Navigation, BackAndForwardWithNowhereToGoDoNothing) {
  testing::FailureRecorder failures;
  const auto windows = TopLevelCount();
  const auto requests = server.Requests().size();

  gtk_button_clicked(GTK_BUTTON(window.Command1().widget()));
  gtk_button_clicked(GTK_BUTTON(window.Command2().widget()));
  testing::RunFor(500ms);

  EXPECT_EQ(failures.texts, Texts{});
  EXPECT_EQ(window.Caption(), "首页 - Tarvenna");
  EXPECT_EQ(window.StatusBar1().Text(), kDownloaded);
  EXPECT_EQ(window.Combo1().Text(), server.Url("/home"));
  EXPECT_EQ(TopLevelCount(), windows);
  EXPECT_EQ(server.Requests().size(), requests);
}

// Pages that never finish: Stop ends the load, and the window says the
// download is over and names itself after the page it shows.
struct StopCase {
  const char* name;
  const char* path;
  const char* caption;
};

class Stop : public Navigation, public ::testing::WithParamInterface<StopCase> {
 protected:
  Stop() {
    // Shown as far as it came, and then it streams no more.
    server.StalledPage("/streaming", "<!DOCTYPE html><html><head><meta charset=utf-8><title>慢页</title></head><body><p>" +
                                         std::string(4096, 'x') + "</p>");
  }
};

TEST_P(Stop, EndsALoadThatNeverFinishes) {
  const StopCase& c = GetParam();
  Go(server.Url(c.path));
  ASSERT_TRUE(RunUntil([&] {
    return window.StatusBar1().Text() == kDownloading && Requested(c.path) == 1 &&
           window.WebBrowser1().LocationName() == c.caption;
  })) << window.StatusBar1().Text() << " " << window.WebBrowser1().LocationName();
  testing::RunFor(300ms);
  ASSERT_EQ(window.StatusBar1().Text(), kDownloading);

  gtk_button_clicked(GTK_BUTTON(window.Command4().widget()));

  EXPECT_TRUE(RunUntil([&] { return window.StatusBar1().Text() == kDownloaded; }));
  EXPECT_EQ(window.Caption(), std::string(c.caption) + " - Tarvenna");
  EXPECT_EQ(window.ProgressBar1().Value(), window.ProgressBar1().Max());
  EXPECT_EQ(Requested(c.path), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, Stop,
    ::testing::Values(
        // Too little has come for the page to be shown: the one before stays.
        StopCase{"BeforeItIsShown", "/slow", "首页"},
        StopCase{"WhileItIsShown", "/streaming", "慢页"}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

TEST_F(Navigation, RefreshLoadsThePageAgain) {
  Go(server.Url("/a"));
  ASSERT_TRUE(Shows("页面A", server.Url("/a")));
  server.TitledPage("/a", "页面A2");

  gtk_button_clicked(GTK_BUTTON(window.Command3().widget()));

  ASSERT_TRUE(Shows("页面A2", server.Url("/a")));
  EXPECT_EQ(Requested("/a"), 2);
}

TEST_F(Navigation, HomeReturnsToTheHomePage) {
  Go(server.Url("/a"));
  ASSERT_TRUE(Shows("页面A", server.Url("/a")));

  gtk_button_clicked(GTK_BUTTON(window.Command5().widget()));

  ASSERT_TRUE(Shows("首页", server.Url("/home")));
  EXPECT_EQ(Requested("/home"), 2);
}

// Go hands the text to the engine as it stands; the engine opens what the
// user meant, a bare host or one pasted with blanks around it.
TEST_F(Navigation, GoLoadsABareHost) {
  Go(server.HostPort("/a"));
  ASSERT_TRUE(Shows("页面A", server.Url("/a")));
  EXPECT_EQ(ListOf(window.Combo1()), Texts{});
}

TEST_F(Navigation, GoLoadsAnAddressWithBlanksAround) {
  Go(" \t" + server.Url("/a") + "\u3000 ");
  ASSERT_TRUE(Shows("页面A", server.Url("/a")));
  EXPECT_EQ(ListOf(window.Combo1()), Texts{});
}

}  // namespace
}  // namespace tarvenna
