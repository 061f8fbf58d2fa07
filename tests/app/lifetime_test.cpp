// Fifty new windows opened and closed in one process: each window, its
// component and its page go when it closes, and the browser's memory comes
// back to about where it was. The first few open as a page asks for them
// (a real click on a target="_blank" link), the rest through the same
// handler called directly.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <glib-object.h>
#include <webkit2/webkit2.h>

#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/processes.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/widgets.h"

namespace tarvenna {
namespace {

using namespace std::chrono_literals;
using testing::RunUntil;
using testing::Shows;
using window::BrowserWindow;

constexpr int kWindows = 50;
constexpr int kByClick = 5;

struct Memory {
  long resident_kb;
  long tree_pss_kb;
};

Memory Measure() { return {testing::ResidentKb(), testing::TreePssKb()}; }

class Lifetime : public ::testing::Test {
 protected:
  void SetUp() override {
    server.TitledPage("/home", "首页");
    server.TitledPage("/opened", "新窗口");
    server.Page("/link",
                "<!DOCTYPE html><html><head><meta charset=utf-8><title>链接</title></head><body style='margin:0'>"
                "<a target='_blank' href='/opened' style='position:fixed;inset:0;display:block'>新窗口</a>"
                "</body></html>");
    first.Show();
    ASSERT_TRUE(RunUntil([&] { return Shows(first, "首页 - Tarvenna"); })) << first.Caption();
    first.WebBrowser1().Navigate(server.Url("/link"));
    ASSERT_TRUE(RunUntil([&] { return Shows(first, "链接 - Tarvenna") && testing::IsMaximized(first); }));
  }
  void TearDown() override { EXPECT_TRUE(testing::CloseAll()); }

  // The window that opened since before, or null.
  static BrowserWindow* Opened(const std::vector<BrowserWindow*>& before) {
    for (BrowserWindow* window : testing::BrowserWindows())
      if (std::find(before.begin(), before.end(), window) == before.end()) return window;
    return nullptr;
  }

  // Opens one new window, by a click on the first window's page or through
  // its new-window handler, and waits for its page.
  BrowserWindow* OpenOne(bool by_click) {
    const auto before = testing::BrowserWindows();
    if (by_click) {
      testing::ClickAt(testing::OnScreen(first.WebBrowser1().Widget()));
    } else {
      std::shared_ptr<engine::AutomationObject> browser;
      bool cancel = false;
      first.WebBrowser1_NewWindow2(browser, cancel);
    }
    BrowserWindow* opened = nullptr;
    if (!RunUntil([&] { return (opened = Opened(before)) != nullptr; })) return nullptr;
    const std::string caption = by_click ? "新窗口 - Tarvenna" : "首页 - Tarvenna";
    if (!RunUntil([&] { return Shows(*opened, caption); })) return nullptr;
    return opened;
  }

  // Opens and closes windows, counting what is freed.
  void OpenAndClose(int count, int by_click) {
    for (int i = 0; i < count; ++i) {
      BrowserWindow* window = OpenOne(i < by_click);
      ASSERT_NE(window, nullptr) << "window " << i << " did not open its page";
      testing::CountDestroyed(*window, &windows_freed);
      g_object_weak_ref(G_OBJECT(testing::ViewOf(*window)),
                        [](gpointer freed, GObject*) { ++*static_cast<int*>(freed); }, &views_freed);
      ++opened;
      window->Close();
      ASSERT_TRUE(RunUntil([&] { return windows_freed == opened && views_freed == opened; }))
          << "window " << i << ": " << windows_freed << " windows and " << views_freed << " pages freed of "
          << opened;
    }
  }

  // Until the web processes of closed windows have gone.
  void Settle(std::size_t web_processes) {
    RunUntil([&] { return testing::WebProcesses().size() <= web_processes; }, 10s);
    testing::RunFor(1s);
  }

  testing::HttpServer server;
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  BrowserWindow& first = BrowserWindow::Create(engine);
  int opened = 0;
  int windows_freed = 0;
  int views_freed = 0;
};

TEST_F(Lifetime, FiftyNewWindowsAreEachFreedOnClose) {
  const std::size_t web_processes = testing::WebProcesses().size();
  // A first round, so that what the first windows load once for good
  // (fonts, pictures, code) is not counted.
  OpenAndClose(2, 1);
  Settle(web_processes);
  const Memory before = Measure();
  const auto start = std::chrono::steady_clock::now();

  OpenAndClose(kWindows, kByClick);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(windows_freed, 2 + kWindows);
  EXPECT_EQ(views_freed, 2 + kWindows);
  EXPECT_EQ(testing::BrowserWindows(), std::vector<BrowserWindow*>{&first});

  Settle(web_processes);
  const Memory after = Measure();
  std::cout << "[ lifetime ] " << kWindows << " windows (" << kByClick << " by click) opened and closed in "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n"
            << "[ lifetime ] browser process VmRSS " << before.resident_kb << " kB before, " << after.resident_kb
            << " kB after\n"
            << "[ lifetime ] all its processes, PSS " << before.tree_pss_kb << " kB before, " << after.tree_pss_kb
            << " kB after\n";
  RecordProperty("vmrss_kb_before", static_cast<int>(before.resident_kb));
  RecordProperty("vmrss_kb_after", static_cast<int>(after.resident_kb));
  RecordProperty("tree_pss_kb_before", static_cast<int>(before.tree_pss_kb));
  RecordProperty("tree_pss_kb_after", static_cast<int>(after.tree_pss_kb));

  // The first window is as it was.
  first.WebBrowser1().Navigate(server.Url("/opened"));
  EXPECT_TRUE(RunUntil([&] { return Shows(first, "新窗口 - Tarvenna"); })) << first.Caption();
}

}  // namespace
}  // namespace tarvenna
