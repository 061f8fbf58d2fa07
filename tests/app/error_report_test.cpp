// The error report as the user meets it, in a browser of its own that
// fails on purpose (failing_browser): one box with the failure, nothing of
// the browser running behind it, and the process ended with status 1 once
// the box is closed.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/desktop_tools.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/program.h"

namespace tarvenna {
namespace {

using namespace std::chrono_literals;
using testing::RunUntil;
using Lines = std::vector<std::string>;

constexpr const char* kRenamingPage =
    "<!DOCTYPE html><html><head><meta charset=utf-8><title>0</title></head><body>"
    "<script>let n = 0; setInterval(() => { document.title = String(++n); }, 200);</script></body></html>";

Lines LinesOf(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The dialog boxes on the display, as the window manager lists them.
std::vector<testing::ListedWindow> Boxes() {
  std::vector<testing::ListedWindow> boxes;
  for (const testing::ListedWindow& w : testing::ListWindows())
    if (testing::RunTool({"xprop", "-id", w.id, "_NET_WM_WINDOW_TYPE"}).find("_NET_WM_WINDOW_TYPE_DIALOG") !=
        std::string::npos)
      boxes.push_back(w);
  return boxes;
}

// What the browser told, line by line, after it said it was failing.
Lines AfterTheFailure(const std::string& told) {
  const Lines lines = LinesOf(told);
  auto failing = std::find(lines.begin(), lines.end(), "failing");
  return failing == lines.end() ? Lines{} : Lines(failing + 1, lines.end());
}

int Count(const Lines& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// The report's lines on standard error.
Lines Reported(const std::string& err) {
  Lines reported;
  for (const std::string& line : LinesOf(err))
    if (line.rfind("tarvenna: ", 0) == 0) reported.push_back(line);
  return reported;
}

TEST(ErrorReport, OneBoxAndNothingBehindItUntilItClosesTheProgram) {
  testing::HttpServer server;
  server.Page("/renaming", kRenamingPage);
  testing::Program browser(TARVENNA_FAILING_BROWSER, {server.Url("/renaming")});

  ASSERT_TRUE(RunUntil([&] { return !Boxes().empty() || browser.Ended(); }, 30s))
      << "no box appeared; standard error:\n"
      << browser.Stderr();
  ASSERT_FALSE(browser.Ended()) << browser.Stderr();
  EXPECT_EQ(Reported(browser.Stderr()).at(0), "tarvenna: LocationURL failed");

  // Behind the box the page goes on renaming itself, a timer fails again,
  // and the user clicks Home in the window on top and tries to close it.
  ASSERT_TRUE(RunUntil([&] {
    return (Count(AfterTheFailure(browser.Stdout()), "page renamed") >= 2 && Reported(browser.Stderr()).size() >= 2) ||
           Boxes().size() > 1;
  })) << browser.Stderr();
  ASSERT_EQ(Boxes().size(), 1u) << browser.Stderr();
  const std::vector<testing::ListedWindow> windows = testing::ListWindows();
  const auto on_top = std::find_if(windows.begin(), windows.end(), [](const testing::ListedWindow& w) {
    return w.title.size() > 11 && w.title.rfind(" - Tarvenna") == w.title.size() - 11;
  });
  ASSERT_NE(on_top, windows.end());
  const testing::ClientArea area = testing::ClientAreaOf(on_top->id);
  testing::ClickAt({area.x + 208, area.y + 28});
  testing::RunTool({"wmctrl", "-i", "-c", on_top->id});
  const int renamed = Count(AfterTheFailure(browser.Stdout()), "page renamed");
  ASSERT_TRUE(RunUntil([&] { return Count(AfterTheFailure(browser.Stdout()), "page renamed") >= renamed + 2; }));

  const std::vector<testing::ListedWindow> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u) << browser.Stderr();
  EXPECT_EQ(boxes[0].title, "Tarvenna");
  EXPECT_EQ(testing::ListWindows().size(), 3u) << "a browser window closed behind the box";
  const Lines after = AfterTheFailure(browser.Stdout());
  EXPECT_EQ(Count(after, "handled a title change"), 0);
  EXPECT_EQ(Count(after, "handled a click"), 0);
  // The first failure is the one reported; the second only said so.
  EXPECT_EQ(Reported(browser.Stderr()), (Lines{"tarvenna: LocationURL failed", "tarvenna: 第二个失败"}));

  testing::RunTool({"xdotool", "windowactivate", "--sync", boxes[0].id});
  testing::PressKey("Return");
  ASSERT_TRUE(RunUntil([&] { return browser.Ended(); })) << "the program outlived its report";
  EXPECT_TRUE(browser.ExitedWith(1)) << browser.Stderr();
}

}  // namespace
}  // namespace tarvenna
