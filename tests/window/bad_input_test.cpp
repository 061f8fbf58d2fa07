// Whatever lands in the address box, the window neither crashes nor hangs:
// pasted text with line breaks, tabs and control characters, texts of
// every script, a hundred thousand characters, forty Enters in a row, and
// addresses the engine cannot open, for which it shows its error page.
// Real keys on the virtual display, the real engine, a local server.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>

#include <webkit2/webkit2.h>

#include "engine/page/messages.h"
#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"

namespace tarvenna {
namespace {

using testing::RunUntil;
using window::BrowserWindow;

// A port on 127.0.0.1 that nothing listens on: taken from the system, then
// given back.
int ClosedPort() {
  GSocket* socket = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* any_port = g_inet_socket_address_new(loopback, 0);
  g_socket_bind(socket, any_port, FALSE, nullptr);
  GSocketAddress* bound = g_socket_get_local_address(socket, nullptr);
  const int port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  g_object_unref(any_port);
  g_object_unref(loopback);
  g_socket_close(socket, nullptr);
  g_object_unref(socket);
  return port;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

class BadInput : public ::testing::Test {
 protected:
  // Into the address box, pasted through the clipboard as a user pastes,
  // or set as if typed.
  ::testing::AssertionResult PutInBox(const std::string& text, bool pasted) {
    if (!pasted) {
      window.Combo1().SetText(text);
      return ::testing::AssertionSuccess();
    }
    window.Combo1().SetText("");
    testing::CopyToClipboard(text);
    testing::PressKey("ctrl+v");
    if (RunUntil([&] { return !window.Combo1().Text().empty(); })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "nothing was pasted";
  }

  void SetUp() override {
    server.TitledPage("/home", "首页");
    server.TitledPage("/page", "页面");
    server.TitledPage("/next", "下一页");
    window.WebBrowser1().DownloadBegin.Connect([this] { ++begins; });
    window.WebBrowser1().DownloadComplete.Connect([this] { ++completes; });
    window.Show();
    ASSERT_TRUE(RunUntil([&] { return testing::Shows(window, "首页 - Tarvenna"); })) << window.Caption();
    // The user's keys go to the address box from here on.
    GtkWidget* box = window.Combo1().widget();
    testing::ClickAt(testing::OnScreen(box, 60, gtk_widget_get_allocated_height(box) / 2));
    ASSERT_TRUE(RunUntil([&] { return gtk_widget_has_focus(window.Combo1().Entry()); }));
  }
  void TearDown() override { EXPECT_TRUE(testing::CloseAll()); }

  // Every load that began has been told complete, and the window says so.
  bool Settled() const { return begins == completes && window.StatusBar1().Text() == "下载完成"; }

  // The window is as usable as before: the next page loads as usual.
  void LoadsTheNextPage() {
    window.WebBrowser1().Navigate(server.Url("/next"));
    EXPECT_TRUE(RunUntil([&] { return Settled() && testing::Shows(window, "下一页 - Tarvenna"); }))
        << window.Caption();
  }

  // The page shown comes to be the engine's own error page, naming the
  // address that failed and what the engine said of it; it is a load of
  // its own, after the failed one has completed.
  void ShowsTheErrorPage() {
    const std::string caption = std::string(engine::messages::kErrorPageTitle) + " - Tarvenna";
    std::optional<std::string> named, said;
    EXPECT_TRUE(RunUntil([&] {
      if (!Settled() || !testing::Shows(window, caption)) return false;
      named = testing::Evaluate(testing::ViewOf(window), "document.querySelector('.address').textContent");
      said = testing::Evaluate(testing::ViewOf(window), "document.querySelector('.detail').textContent");
      return named == window.WebBrowser1().LocationURL() && said && !said->empty();
    })) << window.Caption() << "; the page names " << named.value_or("(no answer)") << " for "
        << window.WebBrowser1().LocationURL();
    EXPECT_EQ(window.Combo1().Text(), window.WebBrowser1().LocationURL());
    std::cout << "[ error page ] " << window.WebBrowser1().LocationURL() << ": " << said.value_or("") << "\n";
  }

  testing::HttpServer server;
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  BrowserWindow& window = BrowserWindow::Create(engine);
  int begins = 0;
  int completes = 0;
};

// Enter on an odd text: how it got into the box, what the box and its list
// then hold, and what the engine makes of it.
struct Case {
  const char* name;
  bool pasted;          // through the clipboard and Ctrl+V, else put in the box
  const char* text;     // {hp} is the server's 127.0.0.1:port, {closed} a closed port
  const char* entered;  // the list's one entry
  const char* path;     // what the server is asked for (decoded); null: the engine's error page
  const char* title;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// White space before the text goes; after it, it stays in the list, and the
// engine loads the address without it. GTK's clipboard hands a Windows line
// break over as a line feed.
const Case kCases[] = {
    {"PastedLineBreaksAround", true, "\n{hp}/page\n", "http://{hp}/page\n", "/page", "页面"},
    {"PastedWindowsLineBreaksAround", true, "\r\n{hp}/page\r\n", "http://{hp}/page\n", "/page", "页面"},
    {"PastedTabsAndBlanksAround", true, "\t  {hp}/page \t", "http://{hp}/page \t", "/page", "页面"},
    // Inside an address, the engine drops line breaks and tabs.
    {"PastedLineBreakInside", true, "{hp}/pa\nge", "http://{hp}/pa\nge", "/page", "页面"},
    {"PastedTabInside", true, "{hp}/pa\tge", "http://{hp}/pa\tge", "/page", "页面"},
    {"PastedControlCharacters", true, "{hp}/ctl\x01\x1b\x7f", "http://{hp}/ctl\x01\x1b\x7f", "/ctl\x01\x1b\x7f",
     "控制"},
    {"PastedControlCharacterFirst", true, "\x07{hp}/page", "http://\x07{hp}/page", nullptr, nullptr},
    {"Chinese", false, "{hp}/中文/页面?问=答", "http://{hp}/中文/页面?问=答", "/中文/页面", "中文页面"},
    {"ChineseBetweenIdeographicSpaces", false, "\u3000{hp}/中文/页面\u3000", "http://{hp}/中文/页面\u3000",
     "/中文/页面", "中文页面"},
    {"Arabic", false, "{hp}/عربي/صفحة?سؤال=جواب", "http://{hp}/عربي/صفحة?سؤال=جواب", "/عربي/صفحة", "صفحة عربية"},
    {"Emoji", false, "{hp}/😀🎉/👩‍💻?e=👍🏽", "http://{hp}/😀🎉/👩‍💻?e=👍🏽", "/😀🎉/👩‍💻", "🎉"},
    {"ClosedPort", false, "127.0.0.1:{closed}/", "http://127.0.0.1:{closed}/", nullptr, nullptr},
    {"UnclosedBracket", false, "http://[::1", "http://[::1", nullptr, nullptr},
    {"PortOutOfRange", false, "http://127.0.0.1:99999/", "http://127.0.0.1:99999/", nullptr, nullptr},
};

class OddText : public BadInput, public ::testing::WithParamInterface<Case> {
 protected:
  std::string Filled(const char* text) const {
    return Replaced(Replaced(text, "{hp}", server.HostPort("")), "{closed}", std::to_string(closed_port));
  }
  const int closed_port = ClosedPort();
};

TEST_P(OddText, EnterCompletesRemembersAndOpensOrShowsTheError) {
  const Case& c = GetParam();
  if (c.path) server.TitledPage(c.path, c.title);
  const std::string text = Filled(c.text);
  ASSERT_TRUE(PutInBox(text, c.pasted));
  const int begins_before = begins;
  testing::PressKey("Return");

  ASSERT_TRUE(RunUntil([&] { return begins > begins_before && Settled(); }))
      << window.StatusBar1().Text() << " " << window.Caption();
  ASSERT_EQ(window.Combo1().ListCount(), 1);
  EXPECT_EQ(window.Combo1().List(0), Filled(c.entered));
  if (c.path) {
    // The page's name, as the engine read it (the caption puts a mark of
    // direction ahead of an Arabic one).
    EXPECT_TRUE(RunUntil([&] {
      return window.StatusBar1().Text() == "下载完成" && window.WebBrowser1().LocationName() == c.title;
    })) << window.Caption();
    EXPECT_EQ(server.Requests().back(), c.path);
  } else {
    ShowsTheErrorPage();
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"/home"});
  }
  LoadsTheNextPage();
}

INSTANTIATE_TEST_SUITE_P(Cases, OddText, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A hundred thousand characters, typed or pasted, after the address's "#"
// so that the page itself is an ordinary one. GTK's entry holds at most
// 65,534 bytes and keeps the beginning of a longer text; Enter completes,
// remembers and opens what the box holds.
struct Long {
  const char* name;
  const char* unit;  // the character the text is made of
  bool pasted;
};

void PrintTo(const Long& c, std::ostream* out) { *out << c.name; }

class LongText : public BadInput, public ::testing::WithParamInterface<Long> {};

TEST_P(LongText, EnterOnAHundredThousandCharacters) {
  const Long& c = GetParam();
  server.TitledPage("/long", "长页");
  std::string text = server.HostPort("/long#");
  for (glong length = g_utf8_strlen(text.c_str(), -1); length < 100000; ++length) text += c.unit;
  ASSERT_EQ(g_utf8_strlen(text.c_str(), -1), 100000);
  ASSERT_TRUE(PutInBox(text, c.pasted));
  const std::string held = window.Combo1().Text();
  std::cout << "[ box      ] holds " << g_utf8_strlen(held.c_str(), -1) << " of 100000 characters, "
            << held.size() << " bytes\n";
  ASSERT_EQ(text.compare(0, held.size(), held), 0) << "the box holds something else than the text's beginning";
  testing::PressKey("Return");

  ASSERT_TRUE(RunUntil([&] { return Settled() && testing::Shows(window, "长页 - Tarvenna"); }))
      << window.StatusBar1().Text() << " " << window.Caption().substr(0, 200);
  ASSERT_EQ(window.Combo1().ListCount(), 1);
  const std::string entered = window.Combo1().List(0);
  EXPECT_EQ(entered.rfind("http://" + held.substr(0, 100), 0), 0u) << entered.substr(0, 200);
  EXPECT_EQ(("http://" + held).compare(0, entered.size(), entered), 0);
  EXPECT_EQ(server.Requests().back(), "/long");
  LoadsTheNextPage();
}

const Long kLong[] = {
    {"LatinTyped", "a", false},
    {"ChinesePasted", "中", true},
    {"EmojiPasted", "😀", true},
};

INSTANTIATE_TEST_SUITE_P(Scripts, LongText, ::testing::ValuesIn(kLong),
                         [](const auto& info) { return std::string(info.param.name); });

// Forty Enters as fast as they come: some as real key presses, the rest
// as the handler calls the box's key events make. One list entry, every
// begun load told complete, the page shown.
TEST_F(BadInput, FortyEntersInQuickSuccession) {
  window.Combo1().SetText(server.HostPort("/page"));
  testing::RunTool({"xdotool", "key", "--delay", "0", "Return", "Return", "Return", "Return", "Return"});
  for (int i = 0; i < 35; ++i) window.Combo1_KeyDown(13, 0);

  ASSERT_TRUE(RunUntil([&] { return Settled() && testing::Shows(window, "页面 - Tarvenna"); }))
      << window.StatusBar1().Text() << " " << window.Caption();
  ASSERT_EQ(window.Combo1().ListCount(), 1);
  EXPECT_EQ(window.Combo1().List(0), server.Url("/page"));
  const auto& requests = server.Requests();
  EXPECT_GE(std::count(requests.begin(), requests.end(), "/page"), 1);
  // Quiet afterwards: nothing left running that turns up later.
  testing::RunFor(std::chrono::milliseconds(300));
  EXPECT_TRUE(Settled());
  EXPECT_EQ(window.Combo1().ListCount(), 1);
  LoadsTheNextPage();
}

}  // namespace
}  // namespace tarvenna
