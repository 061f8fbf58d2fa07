// The built program from outside: started as a user starts it, its window
// found on the display through the window manager, closed there, and its
// exit status read.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/desktop_tools.h"
#include "tests/support/main_loop.h"
#include "tests/support/program.h"

namespace tarvenna {
namespace {

using namespace std::chrono_literals;
using testing::RunUntil;

constexpr const char* kHomeCaption = "Tarvenna 主页 - Tarvenna";

std::vector<std::string> WindowsTitled(const std::string& title) {
  std::vector<std::string> ids;
  for (const testing::ListedWindow& w : testing::ListWindows())
    if (w.title == title) ids.push_back(w.id);
  return ids;
}

// A value from xwininfo's report on a window ("Width", "Absolute upper-left X").
int WindowInfo(const std::string& id, const std::string& key) {
  std::istringstream lines(testing::RunTool({"xwininfo", "-id", id}));
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find(key + ":");
    if (at != std::string::npos) return std::atoi(line.c_str() + at + key.size() + 1);
  }
  return -1;
}

::testing::AssertionResult IsMaximisedOnTheDisplay(const std::string& id) {
  const std::string state = testing::RunTool({"xprop", "-id", id, "_NET_WM_STATE"});
  if (state.find("_NET_WM_STATE_MAXIMIZED_VERT") == std::string::npos ||
      state.find("_NET_WM_STATE_MAXIMIZED_HORZ") == std::string::npos)
    return ::testing::AssertionFailure() << "not maximised: " << state;
  const int x = WindowInfo(id, "Absolute upper-left X"), width = WindowInfo(id, "Width");
  const int y = WindowInfo(id, "Absolute upper-left Y"), height = WindowInfo(id, "Height");
  // The title bar takes the top of the display; the client area the rest.
  if (x != 0 || width != 1024 || y <= 0 || y + height != 768)
    return ::testing::AssertionFailure() << "client area " << width << "x" << height << " at " << x << "," << y;
  return ::testing::AssertionSuccess();
}

TEST(Program, OpensOneMaximisedWindowOnItsHomePageAndEndsWhenItIsClosed) {
  testing::Program program;
  ASSERT_TRUE(RunUntil([&] { return WindowsTitled(kHomeCaption).size() == 1 || program.Ended(); }, 20s))
      << "no window titled " << kHomeCaption << "; standard error:\n"
      << program.Stderr();
  ASSERT_FALSE(program.Ended()) << program.Stderr();
  const std::string id = WindowsTitled(kHomeCaption).front();
  EXPECT_TRUE(IsMaximisedOnTheDisplay(id));
  EXPECT_EQ(testing::ListWindows().size(), 1u) << "the program opened more than its one window";

  testing::RunTool({"wmctrl", "-i", "-c", id});
  ASSERT_TRUE(RunUntil([&] { return program.Ended(); }, 20s)) << "the program outlived its last window";
  EXPECT_TRUE(program.ExitedWith(0)) << program.Stderr();
  EXPECT_TRUE(program.Complaints().empty()) << program.Stderr();
}

// No single instance: a second start is a process of its own with its own
// window, and closing one window leaves the other program running.
TEST(Program, EveryStartIsAProcessOfItsOwn) {
  testing::Program first;
  ASSERT_TRUE(RunUntil([&] { return WindowsTitled(kHomeCaption).size() == 1 || first.Ended(); }, 20s))
      << first.Stderr();
  const std::string first_id = WindowsTitled(kHomeCaption).front();
  testing::Program second;
  ASSERT_TRUE(RunUntil([&] { return WindowsTitled(kHomeCaption).size() == 2 || second.Ended(); }, 20s))
      << "the second start opened no window of its own; standard error:\n"
      << second.Stderr();
  ASSERT_FALSE(first.Ended());
  ASSERT_FALSE(second.Ended());

  testing::RunTool({"wmctrl", "-i", "-c", first_id});
  ASSERT_TRUE(RunUntil([&] { return first.Ended(); }, 20s)) << "closing its window did not end the first start";
  EXPECT_TRUE(first.ExitedWith(0)) << first.Stderr();
  EXPECT_FALSE(second.Ended()) << "the second start ended with the first's window";
  ASSERT_EQ(WindowsTitled(kHomeCaption).size(), 1u);

  testing::RunTool({"wmctrl", "-i", "-c", WindowsTitled(kHomeCaption).front()});
  ASSERT_TRUE(RunUntil([&] { return second.Ended(); }, 20s));
  EXPECT_TRUE(second.ExitedWith(0)) << second.Stderr();
  EXPECT_TRUE(first.Complaints().empty()) << first.Stderr();
  EXPECT_TRUE(second.Complaints().empty()) << second.Stderr();
}

}  // namespace
}  // namespace tarvenna
