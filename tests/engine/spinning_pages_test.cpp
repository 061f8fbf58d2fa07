// Pages that keep their web process busy: a script that runs for seconds
// once the page has loaded, one that loops for ever. The page completes
// all the same; the user's next command goes ahead, in a new web process
// when the old one does not answer; and closing the window ends the page.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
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
#include "toolkit/keys.h"

namespace tarvenna {
namespace {

using namespace std::chrono_literals;
using testing::RunUntil;
using testing::Shows;
using window::BrowserWindow;
using Clock = std::chrono::steady_clock;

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

long Milliseconds(Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

// The processor time a process has used so far, in clock ticks.
long CpuTicksOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  // State is the third field of the file, user time the fourteenth.
  for (int i = 3; i < 14; ++i) fields >> field;
  long user = 0, system = 0;
  fields >> user >> system;
  return user + system;
}

// One window on the real engine, and one log of what its component and
// the server saw, in the order they saw it.
class Spinning : public ::testing::Test {
 protected:
  void SetUp() override {
    server.TitledPage("/home", "首页");
    server.TitledPage("/next", "下一页");
    server.TitledPage("/other", "别页");
    server.Page("/spin", Page("<title>转</title>", "<body><script>setTimeout(() => { " +
                                                         std::string(kLoopForEver) + " }, 300)</script></body>"));
    for (const char* marker : {"/looping", "/looped"})
      server.Handle(marker, [this, marker](SoupServerMessage* message) {
        log.push_back(marker);
        soup_server_message_set_status(message, SOUP_STATUS_NO_CONTENT, nullptr);
      });
    window.WebBrowser1().DownloadBegin.Connect([this] { log.push_back("begin"); });
    window.WebBrowser1().DownloadComplete.Connect([this] { log.push_back("complete"); });
    window.WebBrowser1().TitleChange.Connect([this](const std::string& text) { log.push_back("title " + text); });
    window.Show();
    ASSERT_TRUE(RunUntil([&] { return Shows(window, "首页 - Tarvenna"); })) << window.Caption();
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
  EXPECT_TRUE(RunUntil([&] { return Shows(window, caption); })) << window.Caption() << " | " << Join(log);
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
  // The window goes on, with the page still looping or not.
  EXPECT_TRUE(Opens("/next", "下一页")) << window.Caption() << " | " << Join(log);
}

INSTANTIATE_TEST_SUITE_P(Pages, BusyPageCompletes, ::testing::ValuesIn(kBusyPages),
                         [](const auto& info) { return std::string(info.param.name); });

// A page that goes on looping by itself once shown again with Back.
std::string LoopsOnReturn() {
  return Page("<title>回来</title>",
              "<body><script>addEventListener('pageshow', (event) => {"
              "  const back = event.persisted ||"
              "      performance.getEntriesByType('navigation')[0].type === 'back_forward';"
              "  if (back) setTimeout(() => { " +
                  std::string(kLoopForEver) + " }, 300);"
                                              "});</script></body>");
}

// Each command the user can give, on a page that loops for ever: its
// caption after, and how the window gets to that page.
struct Command {
  const char* name;
  std::function<void(Spinning&)> to_the_page;
  std::function<void(BrowserWindow&, testing::HttpServer&)> give;
  const char* shows;  // the caption after the command
};

void PrintTo(const Command& command, std::ostream* out) { *out << command.name; }

class CommandOnALoopingPage : public Spinning, public ::testing::WithParamInterface<Command> {
 public:
  // From home to the page that loops as soon as it is loaded.
  static void ToTheLoopingPage(Spinning& test) {
    ASSERT_TRUE(static_cast<CommandOnALoopingPage&>(test).Opens("/spin", "转"));
  }
  // Home, the next page, back to one that loops again as it comes back.
  static void BackToALoopingPage(Spinning& test) {
    auto& self = static_cast<CommandOnALoopingPage&>(test);
    self.server.Page("/return", LoopsOnReturn());
    ASSERT_TRUE(self.Opens("/return", "回来"));
    ASSERT_TRUE(self.Opens("/next", "下一页"));
    ASSERT_TRUE(self.Loads([&] { self.window.Command1_Click(); }, "回来"));
  }
};

const Command kCommands[] = {
    {"Back", CommandOnALoopingPage::ToTheLoopingPage, [](BrowserWindow& w, auto&) { w.Command1_Click(); }, "首页"},
    {"Forward", CommandOnALoopingPage::BackToALoopingPage, [](BrowserWindow& w, auto&) { w.Command2_Click(); },
     "下一页"},
    {"Refresh", CommandOnALoopingPage::ToTheLoopingPage, [](BrowserWindow& w, auto&) { w.Command3_Click(); },
     "转"},
    {"Home", CommandOnALoopingPage::ToTheLoopingPage, [](BrowserWindow& w, auto&) { w.Command5_Click(); }, "首页"},
    {"Go", CommandOnALoopingPage::ToTheLoopingPage,
     [](BrowserWindow& w, testing::HttpServer& s) {
       w.Combo1().SetText(s.Url("/other"));
       w.Command6_Click();
     },
     "别页"},
    {"Enter", CommandOnALoopingPage::ToTheLoopingPage,
     [](BrowserWindow& w, testing::HttpServer& s) {
       w.Combo1().SetText(s.HostPort("/other"));
       w.Combo1_KeyDown(toolkit::kKeyEnter, 0);
     },
     "别页"},
    {"ChosenEntry", CommandOnALoopingPage::ToTheLoopingPage,
     [](BrowserWindow& w, testing::HttpServer& s) {
       w.Combo1().SetText(s.Url("/other"));
       w.Combo1_Click();
     },
     "别页"},
};

// WebKit holds every command back until the script is done, which here is
// never; the window carries it out all the same, in a web process of its
// own once the old one has not answered.
TEST_P(CommandOnALoopingPage, GoesAhead) {
  const Command& command = GetParam();
  command.to_the_page(*this);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(Looping(0)) << Join(log);
  const int served_before = Served("/spin");
  const auto start = Clock::now();
  EXPECT_TRUE(Loads([&] { command.give(window, server); }, command.shows))
      << window.Caption() << " | " << window.StatusBar1().Text() << " | " << Join(log);
  std::cout << "[ looping page ] " << command.name << " went ahead after " << Milliseconds(Clock::now() - start)
            << " ms\n";
  if (std::string(command.name) == "Refresh") {
    EXPECT_EQ(Served("/spin"), served_before + 1);
  }
  EXPECT_EQ(Count("begin"), Count("complete")) << Join(log);
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandOnALoopingPage, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// Stop on a page that loops for ever ends it; the window then loads the
// next page as usual.
TEST_F(Spinning, StopEndsALoopingPage) {
  ASSERT_TRUE(Opens("/spin", "转"));
  ASSERT_TRUE(Looping(0)) << Join(log);
  int ended = 0;
  g_signal_connect(testing::ViewOf(window), "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer count) {
                     ++*static_cast<int*>(count);
                   }),
                   &ended);
  window.Command4_Click();
  EXPECT_TRUE(RunUntil([&] { return ended > 0; })) << Join(log);
  g_signal_handlers_disconnect_by_data(testing::ViewOf(window), &ended);
  EXPECT_EQ(window.StatusBar1().Text(), "下载完成");
  EXPECT_TRUE(Opens("/next", "下一页")) << window.Caption() << " | " << Join(log);
  EXPECT_EQ(Count("begin"), Count("complete")) << Join(log);
}

// A window a page opened shares its web process with the opener's page.
// When the opener loops, the opened window's next command ends that one
// process and goes ahead; the opener's page goes with it, and its window
// carries on with its next page.
TEST_F(Spinning, AnOpenedWindowGoesAheadFromItsOpenersLoop) {
  server.TitledPage("/opened", "新窗口");
  server.Page("/opener", Page("<title>打开</title>",
                              "<body style='margin:0'><div onclick=\"window.open('/opened')\" "
                              "style='position:fixed;inset:0'>新窗口</div></body>"));
  ASSERT_TRUE(Opens("/opener", "打开"));
  testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget()));
  BrowserWindow* opened = nullptr;
  ASSERT_TRUE(RunUntil([&] {
    for (BrowserWindow* w : testing::BrowserWindows())
      if (w != &window && Shows(*w, "新窗口 - Tarvenna")) opened = w;
    return opened != nullptr;
  }));
  testing::Evaluate(testing::ViewOf(window), std::string("setTimeout(() => { ") + kLoopForEver + " }, 0); 0");
  ASSERT_TRUE(Looping(0)) << Join(log);

  opened->Command5_Click();
  EXPECT_TRUE(RunUntil([&] { return Shows(*opened, "首页 - Tarvenna"); })) << opened->Caption();
  EXPECT_EQ(window.StatusBar1().Text(), "下载完成");
  EXPECT_TRUE(Opens("/next", "下一页")) << window.Caption() << " | " << Join(log);
}

// The web process of a page that loops for ever goes when its window
// closes, once it has not answered the browser's question in time. Left to
// WebKit it would spin on by itself for ten seconds (WebKitGTK 2.50) or
// half a minute (2.54).
TEST_F(Spinning, ClosingTheWindowEndsALoopingPage) {
  ASSERT_TRUE(Opens("/spin", "转"));
  ASSERT_TRUE(Looping(0)) << Join(log);
  // The process that loops is the one that keeps using the processor.
  std::vector<std::pair<pid_t, long>> before;
  for (pid_t pid : testing::WebProcesses()) before.emplace_back(pid, CpuTicksOf(pid));
  testing::RunFor(500ms);
  pid_t looping = 0;
  long most = 0;
  for (const auto& [pid, ticks] : before)
    if (CpuTicksOf(pid) - ticks > most) most = CpuTicksOf(pid) - ticks, looping = pid;
  ASSERT_NE(looping, 0) << "no web process is busy";

  const auto start = Clock::now();
  window.Close();
  EXPECT_TRUE(RunUntil([&] { return testing::ProcessName(looping).empty(); }, 8s))
      << "web process " << looping << " still runs";
  std::cout << "[ looping page ] its web process ended " << Milliseconds(Clock::now() - start)
            << " ms after its window closed\n";
}

// A page that does not loop goes as WebKit closes it, and is told so: what
// it sends as it is hidden for good reaches its server.
TEST_F(Spinning, ClosingTheWindowLetsAHealthyPageSayGoodbye) {
  server.Handle("/bye", [this](SoupServerMessage* message) {
    log.push_back("bye");
    soup_server_message_set_status(message, SOUP_STATUS_NO_CONTENT, nullptr);
  });
  server.Page("/polite", Page("<title>礼</title>",
                              "<body><script>onpagehide = () => navigator.sendBeacon('/bye', 'x')</script></body>"));
  ASSERT_TRUE(Opens("/polite", "礼"));
  window.Close();
  EXPECT_TRUE(RunUntil([&] { return Count("bye") == 1; })) << Join(log);
}

}  // namespace
}  // namespace tarvenna
