// The built program on a Wayland desktop, started as a user starts it: its
// window names the launcher entry it belongs to, so the shell shows that
// entry's name and icon for it; it covers the desktop below the panel; and
// the close button of the title bar GTK draws for it ends the program.

#include <gtest/gtest.h>

#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/main_loop.h"
#include "tests/support/program.h"
#include "tests/wayland/compositor.h"

namespace tarvenna {
namespace {

using namespace std::chrono_literals;
using testing::RunUntil;
using testing::wayland::Rgb;
using testing::wayland::Screenshot;

// What a program asked of the compositor, in the protocol log libwayland
// writes to standard error under WAYLAND_DEBUG: the strings given to each
// request of that name on a window ("set_app_id", "set_title"). Debian
// 12's libwayland names an object "xdg_toplevel@27", Debian 13's
// "xdg_toplevel#27".
std::vector<std::string> Requests(const std::string& log, const std::string& request) {
  std::vector<std::string> found;
  std::istringstream lines(log);
  const std::string call = "." + request + "(\"";
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find(call);
    const bool window = line.find("-> xdg_toplevel@") != std::string::npos ||
                        line.find("-> xdg_toplevel#") != std::string::npos;
    if (!window || at == std::string::npos) continue;
    const auto begin = at + call.size();
    found.push_back(line.substr(begin, line.rfind("\")") - begin));
  }
  return found;
}

bool RowsEqual(const Screenshot& a, const Screenshot& b, int y) {
  for (int x = 0; x < a.Width(); ++x)
    if (!(a.At(x, y) == b.At(x, y))) return false;
  return true;
}

// A row is covered when no stretch of eight pixels in it is left as it was.
bool RowCovered(const Screenshot& before, const Screenshot& after, int y) {
  for (int x0 = 0; x0 < after.Width(); x0 += 8) {
    bool changed = false;
    for (int x = x0; x < std::min(x0 + 8, after.Width()) && !changed; ++x)
      changed = !(before.At(x, y) == after.At(x, y));
    if (!changed) return false;
  }
  return true;
}

TEST(WaylandProgram, ItsWindowNamesItsLauncherEntryCoversTheDesktopAndClosesIt) {
  testing::wayland::ParkPointer();
  const Screenshot desktop;
  // The program's own account of what it asks of the compositor.
  g_setenv("WAYLAND_DEBUG", "client", TRUE);
  testing::Program program;
  g_unsetenv("WAYLAND_DEBUG");
  ASSERT_TRUE(RunUntil(
      [&] {
        const auto titles = Requests(program.Stderr(), "set_title");
        return program.Ended() || std::find(titles.begin(), titles.end(), "Tarvenna 主页 - Tarvenna") != titles.end();
      },
      20s))
      << "the window never named the home page";
  ASSERT_FALSE(program.Ended());

  // The id is the launcher entry's name, so the desktop can find the entry.
  const std::vector<std::string> ids = Requests(program.Stderr(), "set_app_id");
  ASSERT_EQ(ids, std::vector<std::string>{"org.tarvenna.Tarvenna"});
  const std::string entry = std::string(std::getenv("TARVENNA_SOURCE_DIR")) + "/packaging/" + ids.front() + ".desktop";
  EXPECT_TRUE(g_file_test(entry.c_str(), G_FILE_TEST_EXISTS)) << "no launcher entry " << entry;

  // Maximised: the panel along the top stays as it was; every row below it
  // is the window's, from edge to edge.
  int top = 0;
  std::optional<Screenshot> shown;
  ASSERT_TRUE(RunUntil([&] {
    shown.emplace();
    for (top = 0; top < shown->Height() && RowsEqual(desktop, *shown, top);) ++top;
    for (int y = top; y < shown->Height(); ++y)
      if (!RowCovered(desktop, *shown, y)) return false;
    return top > 0 && top < shown->Height();
  })) << "the window does not cover the desktop below the panel from row "
      << top;
  shown->Keep("WaylandProgram.Shown");
  EXPECT_LT(top, 64) << "the window begins " << top << " rows below the top";

  // The close button: the dark cross at the right end of the title bar.
  int left = shown->Width(), right = -1, upper = shown->Height(), lower = -1;
  for (int y = top; y < top + 48; ++y)
    for (int x = shown->Width() - 48; x < shown->Width(); ++x) {
      const Rgb c = shown->At(x, y);
      if (std::max({c.r, c.g, c.b}) < 110)
        left = std::min(left, x), right = std::max(right, x), upper = std::min(upper, y), lower = std::max(lower, y);
    }
  ASSERT_GE(right, 0) << "no close button at the right end of the title bar";
  testing::wayland::ClickAt((left + right) / 2, (upper + lower) / 2);
  ASSERT_TRUE(RunUntil([&] { return program.Ended(); }, 20s)) << "the close button did not end the program";
  EXPECT_TRUE(program.ExitedWith(0)) << program.Stderr();
  EXPECT_TRUE(program.Complaints().empty()) << program.Stderr();
}

}  // namespace
}  // namespace tarvenna
