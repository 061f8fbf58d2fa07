// A web process that ends under its pages, killed from outside or crashed:
// every window it served (here a window and the one its page opened, which
// shares its process) shows the browser's page that says so, keeps the
// page's address in its box, and loads the page again, in a new process,
// from Refresh or from the page's own 重新加载; a window in another process
// goes on as before. A load that was running is told complete.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/processes.h"
#include "tests/support/widgets.h"

namespace tarvenna {
namespace {

using namespace std::chrono_literals;
using testing::RunUntil;
using testing::Shows;
using window::BrowserWindow;

const std::string kCrashed = "此网页已崩溃";

// A field of what the kernel tells of a process, or "" once it is gone.
std::string StatusLine(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(name + ":", 0) == 0) return line.substr(name.size() + 1);
  return "";
}

bool InMask(const std::string& mask, int signal) {
  return !mask.empty() && (std::stoull(mask, nullptr, 16) >> (signal - 1)) & 1;
}
// A signal sent to the process that it has not taken yet: a second one
// sent now would be lost in it.
bool Pending(pid_t pid, int signal) {
  return InMask(StatusLine(pid, "SigPnd"), signal) || InMask(StatusLine(pid, "ShdPnd"), signal);
}

// How the process ends, and when: with the pages shown, or while each
// window loads a page that never comes whole. A web process takes the
// first SIGSEGV sent to it in its stride, and ends at the second.
struct Case {
  const char* name;
  int signal;
  int times;
  bool while_loading;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class EngineFaults : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    server.TitledPage("/home", "首页");
    server.TitledPage("/next", "下一页");
    // Each page tells how often it was served.
    for (const char* path : {"/opener", "/opened", "/apart", "/slow-opener", "/slow-opened"}) ServeCounting(path);
    for (BrowserWindow* window : {&apart, &opener}) {
      Watch(*window);
      window->Show();
    }
    for (BrowserWindow* window : {&opener, &apart})
      ASSERT_TRUE(RunUntil([&] { return Shows(*window, "首页 - Tarvenna"); })) << window->Caption();
    ASSERT_TRUE(Loads(opener, server.Url("/opener"), "opener 第1次"));
    ASSERT_TRUE(Loads(apart, server.Url("/apart"), "apart 第1次"));
    opener.Present();
    ASSERT_TRUE(RunUntil([&] { return testing::IsMaximized(opener) && testing::IsActive(opener); }));
    // The page opens a window from a click, as a person asks for one.
    testing::ClickAt(testing::OnScreen(testing::PageView(opener), 50, 50));
    ASSERT_TRUE(RunUntil([] { return testing::BrowserWindows().size() == 3; }));
    for (BrowserWindow* window : testing::BrowserWindows())
      if (window != &opener && window != &apart) opened = window;
    Watch(*opened);
    ASSERT_TRUE(RunUntil([&] { return Shows(*opened, "opened 第1次 - Tarvenna"); })) << opened->Caption();
  }
  void TearDown() override {
    for (BrowserWindow* window : testing::BrowserWindows())
      g_signal_handlers_disconnect_by_data(testing::ViewOf(*window), this);
    EXPECT_TRUE(testing::CloseAll());
  }

  void Watch(BrowserWindow& window) {
    window.WebBrowser1().DownloadBegin.Connect([this, &window] { events[&window] += 'B'; });
    window.WebBrowser1().DownloadComplete.Connect([this, &window] { events[&window] += 'C'; });
    g_signal_connect(testing::ViewOf(window), "web-process-terminated", G_CALLBACK(Terminated), this);
  }
  static void Terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer self) {
    static_cast<EngineFaults*>(self)->terminated[view]++;
  }

  void ServeCounting(const std::string& path) {
    server.Handle(path, [this, path](SoupServerMessage* message) { Serve(path, message); });
  }
  void Serve(const std::string& path, SoupServerMessage* message) {
    const int count = ++served[path];
    std::string body = path;
    if (path == "/opener")
      body = "<div style='" + std::string(testing::kCover) + "' onclick=\"window.open('/opened')\">打开</div>";
    const std::string page = testing::Page(path.substr(1) + " 第" + std::to_string(count) + "次", body);
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_COPY, page.data(),
                                     page.size());
  }

  bool Loads(BrowserWindow& window, const std::string& address, const std::string& title) {
    window.WebBrowser1().Navigate(address);
    return RunUntil([&] { return Shows(window, title + " - Tarvenna"); });
  }

  // The web process that serves the opener's page: made the biggest by
  // far, with a quarter of a gigabyte the page holds.
  pid_t OpenersProcess() {
    if (testing::Evaluate(testing::ViewOf(opener), "self.held = new Float64Array(1 << 25).fill(1.5), 'held'") !=
        "held")
      return 0;
    pid_t biggest = 0;
    long most = 0;
    for (pid_t pid : testing::WebProcesses())
      if (const long kb = testing::ResidentKbOf(pid); kb > most) {
        most = kb;
        biggest = pid;
      }
    return most > 256 * 1024 ? biggest : 0;
  }

  // The window shows the page that says its page has gone, named in its
  // caption, with the address it was at, which the window keeps.
  static ::testing::AssertionResult ShowsItCrashed(BrowserWindow& window, const std::string& address) {
    if (!RunUntil([&] { return Shows(window, kCrashed + " - Tarvenna"); }))
      return ::testing::AssertionFailure() << "the window shows " << window.Caption() << ", "
                                           << window.StatusBar1().Text();
    WebKitWebView* view = testing::ViewOf(window);
    const auto heading = testing::Evaluate(view, "document.querySelector('h1').textContent");
    const auto named = testing::Evaluate(view, "document.querySelector('.address').textContent");
    const auto text = testing::Evaluate(view, "document.body.innerText");
    const auto button = testing::Evaluate(view, "document.querySelector('button').textContent");
    if (heading != kCrashed) return ::testing::AssertionFailure() << "the page is headed " << heading.value_or("?");
    if (named != address) return ::testing::AssertionFailure() << "the page names " << named.value_or("?");
    if (auto chinese = testing::SaysOnlyChinese(text.value_or(""), address); !chinese) return chinese;
    if (button != "重新加载") return ::testing::AssertionFailure() << "the button says " << button.value_or("(none)");
    if (window.Combo1().Text() != address)
      return ::testing::AssertionFailure() << "the address box shows " << window.Combo1().Text();
    if (window.WebBrowser1().LocationURL() != address)
      return ::testing::AssertionFailure() << "the component is at " << window.WebBrowser1().LocationURL();
    if (window.ProgressBar1().Value() != window.ProgressBar1().Max())
      return ::testing::AssertionFailure() << "the progress bar is at " << window.ProgressBar1().Value();
    return ::testing::AssertionSuccess();
  }

  // Every DownloadBegin the window was told of was followed by its
  // DownloadComplete before the next.
  static ::testing::AssertionResult Paired(const std::string& told) {
    bool paired = !told.empty() && told.size() % 2 == 0;
    for (std::size_t at = 0; paired && at < told.size(); at += 2) paired = told.compare(at, 2, "BC") == 0;
    if (paired) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "told " << told;
  }

  testing::HttpServer server;
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  BrowserWindow& opener = BrowserWindow::Create(engine);
  BrowserWindow& apart = BrowserWindow::Create(engine);
  BrowserWindow* opened = nullptr;
  std::map<std::string, int> served;
  std::map<WebKitWebView*, int> terminated;
  std::map<BrowserWindow*, std::string> events;  // 'B' and 'C' as DownloadBegin and DownloadComplete came
};

TEST_P(EngineFaults, EveryWindowOfTheProcessSaysItsPageCrashedAndLoadsItAgain) {
  const Case& how = GetParam();
  std::string at_opener = server.Url("/opener"), at_opened = server.Url("/opened");
  if (how.while_loading) {
    // Both pages hang half-sent, like pages still loading.
    for (const char* path : {"/slow-opener", "/slow-opened"}) server.StalledPage(path);
    at_opener = server.Url("/slow-opener");
    at_opened = server.Url("/slow-opened");
    opener.WebBrowser1().Navigate(at_opener);
    opened->WebBrowser1().Navigate(at_opened);
    ASSERT_TRUE(RunUntil([&] {
      const auto& asked = server.Requests();
      return std::count(asked.begin(), asked.end(), "/slow-opener") == 1 &&
             std::count(asked.begin(), asked.end(), "/slow-opened") == 1;
    }));
    for (BrowserWindow* window : {&opener, opened})
      ASSERT_TRUE(RunUntil([&] { return window->StatusBar1().Text() == "正在下载...."; }));
  }
  // What each window is told from here on; a load that is running was
  // begun already.
  const std::string begun = how.while_loading ? "B" : "";
  for (BrowserWindow* window : {&opener, opened}) events[window] = begun;

  const pid_t pid = OpenersProcess();
  ASSERT_NE(pid, 0) << "no web process holds the opener's page";
  for (int i = 0; i < how.times; ++i) {
    // Each signal once the one before it has been taken.
    ASSERT_TRUE(RunUntil([&] { return !Pending(pid, how.signal); }));
    ASSERT_EQ(kill(pid, how.signal), 0);
  }
  ASSERT_TRUE(RunUntil([&] {
    return terminated[testing::ViewOf(opener)] == 1 && terminated[testing::ViewOf(*opened)] == 1;
  })) << "the opened window's page was not in the opener's process";
  if (how.while_loading)
    for (const char* stalled : {"/slow-opener", "/slow-opened"}) ServeCounting(stalled);

  EXPECT_TRUE(ShowsItCrashed(opener, at_opener));
  EXPECT_TRUE(ShowsItCrashed(*opened, at_opened));
  testing::Screenshot(std::string("crashed-") + how.name);

  // Refresh loads the page again, as does the page's button, clicked.
  const std::string opener_path = how.while_loading ? "/slow-opener" : "/opener";
  const std::string opened_path = how.while_loading ? "/slow-opened" : "/opened";
  const std::string opener_again = opener_path.substr(1) + " 第" + std::to_string(served[opener_path] + 1) + "次";
  const std::string opened_again = opened_path.substr(1) + " 第" + std::to_string(served[opened_path] + 1) + "次";
  opener.Command3_Click();
  EXPECT_TRUE(RunUntil([&] { return Shows(opener, opener_again + " - Tarvenna"); })) << opener.Caption();
  ASSERT_TRUE(RunUntil([&] { return testing::IsMaximized(*opened) && testing::IsActive(*opened); }));
  WebKitWebView* view = testing::ViewOf(*opened);
  const std::string rect = "document.querySelector('button').getBoundingClientRect()";
  const auto x = testing::Evaluate(view, "(r => r.x + r.width / 2)(" + rect + ")");
  const auto y = testing::Evaluate(view, "(r => r.y + r.height / 2)(" + rect + ")");
  ASSERT_TRUE(x && y) << "no button";
  testing::ClickAt(testing::OnScreen(testing::PageView(*opened), std::stoi(*x), std::stoi(*y)));
  EXPECT_TRUE(RunUntil([&] { return Shows(*opened, opened_again + " - Tarvenna"); })) << opened->Caption();

  // Both in a new process, which answers; the old one is gone.
  for (BrowserWindow* window : {&opener, opened}) {
    EXPECT_EQ(testing::Evaluate(testing::ViewOf(*window), "document.title"),
              window == &opener ? opener_again : opened_again);
    EXPECT_EQ(window->Combo1().Text(), window == &opener ? at_opener : at_opened);
    EXPECT_TRUE(Paired(events[window])) << (window == &opener ? "opener" : "opened");
  }
  const std::vector<pid_t> processes = testing::WebProcesses();
  EXPECT_EQ(std::count(processes.begin(), processes.end(), pid), 0);

  // The window in a process of its own lost nothing, and goes on.
  EXPECT_EQ(terminated[testing::ViewOf(apart)], 0);
  EXPECT_EQ(apart.Caption(), "apart 第1次 - Tarvenna");
  EXPECT_TRUE(Loads(apart, server.Url("/next"), "下一页")) << apart.Caption();
}

const Case kCases[] = {
    {"KilledWithItsPagesShown", SIGKILL, 1, false},
    {"KilledWhileThePagesLoad", SIGKILL, 1, true},
    {"CrashedWithItsPagesShown", SIGSEGV, 2, false},
    {"CrashedWhileThePagesLoad", SIGSEGV, 2, true},
};

INSTANTIATE_TEST_SUITE_P(When, EngineFaults, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvenna
