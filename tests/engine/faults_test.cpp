// A window's web process killed from outside: that window and every other
// stay responsive, and Refresh brings the page back. Two windows, each in
// a web process of its own; the test finds which process serves which
// window by killing one and seeing whose page went with it.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <ostream>
#include <string>

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/processes.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"

namespace tarvenna {
namespace {

using namespace std::chrono_literals;
using testing::RunUntil;
using testing::Shows;
using window::BrowserWindow;

// When the web process dies: with its page shown, or in the middle of
// loading one. Refresh brings back the page the window last showed: its
// own page, or the home page it was on when the next one began.
struct Case {
  const char* name;
  bool while_loading;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class EngineFaults : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    server.TitledPage("/home", "首页");
    server.TitledPage("/next", "下一页");
    // Each window's page tells how often it was served.
    for (const char* path : {"/one", "/two"}) ServeCounting(path);
    for (BrowserWindow* window : {&first, &second}) {
      window->WebBrowser1().DownloadBegin.Connect([this, window] { ++begins[window]; });
      window->WebBrowser1().DownloadComplete.Connect([this, window] { ++completes[window]; });
      window->Show();
      g_signal_connect(testing::ViewOf(*window), "web-process-terminated", G_CALLBACK(Terminated), this);
    }
    for (BrowserWindow* window : {&first, &second})
      ASSERT_TRUE(RunUntil([&] { return Shows(*window, "首页 - Tarvenna"); })) << window->Caption();
  }
  void TearDown() override {
    for (BrowserWindow* window : {&first, &second})
      g_signal_handlers_disconnect_by_data(testing::ViewOf(*window), this);
    EXPECT_TRUE(testing::CloseAll());
  }

  void ServeCounting(const std::string& path) {
    server.Handle(path, [this, path](SoupServerMessage* message) { Serve(path, message); });
  }
  void Serve(const std::string& path, SoupServerMessage* message) {
    const int count = ++served[path];
    const std::string page = "<!DOCTYPE html><html><head><meta charset=utf-8><title>" + path.substr(1) + " 第" +
                             std::to_string(count) + "次</title></head><body>" + path + "</body></html>";
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_COPY, page.data(),
                                     page.size());
  }

  static void Terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer self) {
    static_cast<EngineFaults*>(self)->terminated[view]++;
  }

  // Runs a command of the window and waits for the load it starts to end
  // in the page named.
  bool Loads(BrowserWindow& window, void (BrowserWindow::*command)(), const std::string& title) {
    const int before = begins[&window];
    (window.*command)();
    return RunUntil([&] { return begins[&window] > before && Shows(window, title + " - Tarvenna"); });
  }

  // Kills web processes from outside, one at a time, until one that serves
  // a window is gone; returns that window. A process serving no window (a
  // spare one WebKit keeps ready) dies unnoticed.
  BrowserWindow* KillOneWindowsProcess() {
    for (pid_t pid : testing::WebProcesses()) {
      kill(pid, SIGKILL);
      RunUntil([&] { return !terminated.empty(); }, 3s);
      for (BrowserWindow* window : {&first, &second})
        if (terminated.count(testing::ViewOf(*window))) return window;
    }
    return nullptr;
  }

  testing::HttpServer server;
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  BrowserWindow& first = BrowserWindow::Create(engine);
  BrowserWindow& second = BrowserWindow::Create(engine);
  std::map<std::string, int> served;
  std::map<WebKitWebView*, int> terminated;
  std::map<BrowserWindow*, int> begins;
  std::map<BrowserWindow*, int> completes;
};

TEST_P(EngineFaults, AKilledWebProcessLeavesEveryWindowWorkingAndRefreshBringsThePageBack) {
  const bool loading = GetParam().while_loading;
  if (loading)
    for (const char* path : {"/one", "/two"}) server.StalledPage(path);
  first.WebBrowser1().Navigate(server.Url("/one"));
  second.WebBrowser1().Navigate(server.Url("/two"));
  if (loading) {
    // Both pages hang half-sent, like pages still loading.
    ASSERT_TRUE(RunUntil([&] {
      const auto& asked = server.Requests();
      return std::count(asked.begin(), asked.end(), "/one") + std::count(asked.begin(), asked.end(), "/two") == 2;
    }));
    testing::RunFor(300ms);
    for (BrowserWindow* window : {&first, &second}) ASSERT_EQ(window->StatusBar1().Text(), "正在下载....");
  } else {
    ASSERT_TRUE(RunUntil([&] { return Shows(first, "one 第1次 - Tarvenna"); })) << first.Caption();
    ASSERT_TRUE(RunUntil([&] { return Shows(second, "two 第1次 - Tarvenna"); })) << second.Caption();
  }
  ASSERT_EQ(testing::WebProcesses().size() >= 2, true) << "the two windows share a web process";

  BrowserWindow* killed = KillOneWindowsProcess();
  ASSERT_NE(killed, nullptr) << "no window lost its web process";
  BrowserWindow& other = killed == &first ? second : first;
  const std::string path = killed == &first ? "/one" : "/two";
  if (loading) {
    // From now on the pages come whole; the half-sent one was the first.
    for (const char* stalled : {"/one", "/two"}) {
      served[stalled] = 1;
      ServeCounting(stalled);
    }
  }
  testing::RunFor(500ms);
  EXPECT_EQ(terminated.size(), 1u) << "the other window's process went too";

  // The window whose page died is told its load is over, if one was running.
  EXPECT_TRUE(RunUntil([&] { return killed->StatusBar1().Text() == "下载完成"; }))
      << killed->StatusBar1().Text();

  // The other window goes on as before.
  other.WebBrowser1().Navigate(server.Url("/next"));
  EXPECT_TRUE(RunUntil([&] { return Shows(other, "下一页 - Tarvenna"); })) << other.Caption();

  // Refresh brings the page back: served anew, named in the caption, and
  // its page answering again.
  const std::string shown = loading ? "首页" : path.substr(1) + " 第2次";
  EXPECT_TRUE(Loads(*killed, &BrowserWindow::Command3_Click, shown)) << killed->Caption();
  EXPECT_EQ(testing::Evaluate(testing::ViewOf(*killed), "document.title"), shown);
  EXPECT_EQ(killed->Combo1().Text(), server.Url(loading ? "/home" : path));

  // And its other commands work as ever.
  EXPECT_TRUE(Loads(*killed, &BrowserWindow::Command5_Click, "首页")) << killed->Caption();
  killed->Combo1().SetText(server.Url(path));
  const std::string again = path.substr(1) + (loading ? " 第2次" : " 第3次");
  EXPECT_TRUE(Loads(*killed, &BrowserWindow::Command6_Click, again)) << killed->Caption();
  EXPECT_TRUE(Loads(*killed, &BrowserWindow::Command1_Click, "首页")) << killed->Caption();

  // Every load either window began was told complete, once.
  testing::RunFor(300ms);
  for (BrowserWindow* window : {&first, &second}) EXPECT_EQ(completes[window], begins[window]);
}

const Case kCases[] = {
    {"WithItsPageShown", false},
    {"WhileItsPageLoads", true},
};

INSTANTIATE_TEST_SUITE_P(When, EngineFaults, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvenna
