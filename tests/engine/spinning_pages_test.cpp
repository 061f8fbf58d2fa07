// Pages that keep their web process busy: a script that runs for seconds
// once the page has loaded, one that loops for ever. The page completes
// all the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"

namespace tarvenna {
namespace {

using namespace std::chrono_literals;
using testing::RunUntil;
using testing::Shows;
using window::BrowserWindow;

// The page tells the server when its loop begins and, should it end, when
// it has ended.
constexpr const char* kLoopFor3s =
    "fetch('/looping'); const end = Date.now() + 3000; while (Date.now() < end) {} fetch('/looped');"
    // Still busy a while after saying so: the browser would hear of the end
    // of the loop before the server does.
    "const later = Date.now() + 2000; while (Date.now() < later) {}";
constexpr const char* kLoopForEver = "fetch('/looping'); for (;;) {}";

std::string Page(const std::string& head, const std::string& body) {
  return "<!DOCTYPE html><html><head><meta charset=utf-8>" + head + "</head>" + body + "</html>";
}

// One window on the real engine, and one log of what its component and
// the server saw, in the order they saw it.
class Spinning : public ::testing::Test {
 protected:
  void SetUp() override {
    server.TitledPage("/home", "首页");
    server.TitledPage("/next", "下一页");
    server.TitledPage("/other", "别页");
      for (const char* marker : {"/looping", "/looped"})
      server.Handle(marker, [this, marker](SoupServerMessage* message) {
        log.push_back(marker);
        soup_server_message_set_status(message, SOUP_STATUS_NO_CONTENT, nullptr);
      });
    window.WebBrowser1().DownloadBegin.connect([this] { log.push_back("begin"); });
    window.WebBrowser1().DownloadComplete.connect([this] { log.push_back("complete"); });
    window.WebBrowser1().TitleChange.connect([this](const std::string& text) { log.push_back("title " + text); });
    window.Show();
    ASSERT_TRUE(RunUntil([&] { return Shows(window, "首页 - Tarvenna"); })) << window.get_title();
  }
  void TearDown() override { EXPECT_TRUE(testing::CloseAll()); }

  int Count(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }
  int Served(const std::string& path) const {
    const auto& asked = server.Requests();
    return static_cast<int>(std::count(asked.begin(), asked.end(), path));
  }

  // Loads a page with a command of the window and waits until it shows.
  bool Loads(const std::function<void()>& command, const std::string& caption) {
    const int begins = Count("begin");
    command();
    return RunUntil([&] { return Count("begin") > begins && Shows(window, caption + " - Tarvenna"); });
  }
  bool Opens(const std::string& path, const std::string& caption) {
    return Loads([&] { window.WebBrowser1().Navigate(server.Url(path)); }, caption);
  }
  // Waits until the page shown has begun to loop.
  bool Looping(int before) {
    return RunUntil([&] { return Count("/looping") > before; });
  }

  std::vector<SoupServerMessage*> held;  // pictures the server holds back
  testing::HttpServer server;
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  BrowserWindow& window = BrowserWindow::Create(engine);
  std::vector<std::string> log;
};

std::string Join(const std::vector<std::string>& entries) {
  std::string out;
  for (const std::string& e : entries) out += (out.empty() ? "" : ", ") + e;
  return out;
}

// A page whose script starts to loop as soon as the page has loaded; its
// title is told with the page, or before the page has finished (a picture
// holds the finish back until then), or it has none.
struct BusyPage {
  const char* name;
  const char* title;  // null: none
  const char* loop;
};

void PrintTo(const BusyPage& page, std::ostream* out) { *out << page.name; }

const BusyPage kBusyPages[] = {
    {"UntitledFor3s", nullptr, kLoopFor3s},
    {"TitledFor3s", "忙", kLoopFor3s},
    {"UntitledForEver", nullptr, kLoopForEver},
    {"TitledForEver", "忙", kLoopForEver},
};

class BusyPageCompletes : public Spinning, public ::testing::WithParamInterface<BusyPage> {};

// The window says the page is there before its loop ends, or though it
// never does, and names it after its title or address.
TEST_P(BusyPageCompletes, BeforeItsLoopEnds) {
  const BusyPage& page = GetParam();
  server.Handle("/picture.png", [this](SoupServerMessage* message) {
    soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
    soup_server_message_pause(message);
    held.push_back(message);
  });
  const std::string onload = "<body onload=\"setTimeout(() => { " + std::string(page.loop) + " }, 0)\">";
  server.Page("/busy", page.title ? Page("<title>" + std::string(page.title) + "</title>",
                                         onload + "<img src=/picture.png></body>")
                                  : Page("", onload + "<p>忙</p></body>"));
  const std::size_t from = log.size();
  window.WebBrowser1().Navigate(server.Url("/busy"));
  if (page.title) {
    ASSERT_TRUE(RunUntil([&] { return Count("title " + std::string(page.title)) > 0 && !held.empty(); }))
        << Join(log);
    for (SoupServerMessage* message : held) soup_server_message_unpause(message);
  }
  const std::string caption = (page.title ? std::string(page.title) : server.Url("/busy")) + " - Tarvenna";
  EXPECT_TRUE(RunUntil([&] { return Shows(window, caption); })) << window.get_title() << " | " << Join(log);
  if (page.loop == kLoopFor3s) {
    EXPECT_TRUE(RunUntil([&] { return Count("/looped") > 0; })) << Join(log);
    const auto complete = std::find(log.begin() + from, log.end(), "complete") - log.begin();
    const auto looped = std::find(log.begin() + from, log.end(), "/looped") - log.begin();
    EXPECT_LT(complete, looped) << "the page completed only once its loop was over: " << Join(log);
  } else {
    EXPECT_TRUE(Looping(0)) << Join(log);
  }
  EXPECT_EQ(Count("begin"), 2) << Join(log);
  EXPECT_EQ(Count("complete"), 2) << Join(log);
  // The window goes on once the loop is over.
  if (page.loop == kLoopFor3s) {
    EXPECT_TRUE(Opens("/next", "下一页")) << window.get_title() << " | " << Join(log);
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, BusyPageCompletes, ::testing::ValuesIn(kBusyPages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvenna
