// The built program as a user meets it: typed into, clicked, its windows
// closed through the window manager, and its exit status read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/desktop_tools.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/program.h"

namespace tarvenna {
namespace {

using testing::ListedWindow;
using testing::RunUntil;

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::vector<ListedWindow> TarvennaWindows() {
  std::vector<ListedWindow> windows;
  for (const ListedWindow& window : testing::ListWindows())
    if (EndsWith(window.title, "Tarvenna")) windows.push_back(window);
  return windows;
}

TEST(WindowsProgram, ANewWindowOutlivesTheFirstAndTheLastEndsTheProgram) {
  testing::HttpServer server;
  server.Page("/opener",
              "<!DOCTYPE html><html><head><meta charset=utf-8><title>打开者</title></head>"
              "<body style='margin:0'><a target='_blank' href='/popup' "
              "style='position:fixed;inset:0;display:block;background:#cde'>新窗口</a></body></html>");
  server.TitledPage("/popup", "新页");

  testing::Program program;
  ASSERT_TRUE(program.Started());
  std::vector<ListedWindow> windows;
  // The start page is shown, its address in the box: what is typed next
  // goes over it. (What is typed before a page is named stays: the
  // navigation tests show it.)
  ASSERT_TRUE(RunUntil([&] {
    windows = TarvennaWindows();
    return windows.size() == 1 && windows.front().title == "Tarvenna 主页 - Tarvenna";
  })) << program.Stderr();
  const std::string first = windows.front().id;

  // Into the address box, over what it shows, type the page without its
  // scheme, and Enter.
  const testing::ClientArea area = testing::ClientAreaOf(first);
  testing::ClickAt({area.x + 430, area.y + 34});
  testing::PressKey("ctrl+a");
  testing::TypeText(server.HostPort("/opener"));
  testing::PressKey("Return");
  ASSERT_TRUE(RunUntil([&] {
    windows = TarvennaWindows();
    return windows.size() == 1 && windows.front().title == "打开者 - Tarvenna";
  })) << (windows.empty() ? "no window" : windows.front().title);

  // The link covers the page: a click in the middle follows it.
  testing::ClickAt({area.x + area.width / 2, area.y + area.height / 2});
  std::string second;
  ASSERT_TRUE(RunUntil([&] {
    windows = TarvennaWindows();
    for (const ListedWindow& window : windows)
      if (window.id != first && window.title == "新页 - Tarvenna") second = window.id;
    return windows.size() == 2 && !second.empty();
  })) << windows.size() << " windows";

  // Closing the first window leaves the process and the new window.
  testing::RunTool({"wmctrl", "-i", "-c", first});
  ASSERT_TRUE(RunUntil([&] {
    windows = TarvennaWindows();
    return windows.size() == 1;
  }));
  EXPECT_EQ(windows.front().id, second);
  testing::RunFor(std::chrono::milliseconds(300));
  EXPECT_FALSE(program.Ended()) << program.Stderr();
  windows = TarvennaWindows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows.front().title, "新页 - Tarvenna");

  // Closing the last ends it, and well.
  testing::RunTool({"wmctrl", "-i", "-c", second});
  ASSERT_TRUE(RunUntil([&] { return program.Ended(); })) << program.Stderr();
  EXPECT_TRUE(program.ExitedWith(0)) << program.Stderr();
  EXPECT_TRUE(program.Complaints().empty()) << program.Stderr();
}

}  // namespace
}  // namespace tarvenna
