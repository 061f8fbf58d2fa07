// Under X a desktop matches a window to its launcher entry by the window's
// class: the class half is what the entry's StartupWMClass names, and the
// instance half the entry's own name, the application's id.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/desktop_tools.h"
#include "tests/support/main_loop.h"
#include "tests/support/program.h"

namespace tarvenna {
namespace {

using namespace std::chrono_literals;
using testing::RunUntil;

constexpr const char* kEntryName = "org.tarvenna.Tarvenna";

std::string EntryValue(const std::string& key) {
  std::ifstream entry(std::string(std::getenv("TARVENNA_SOURCE_DIR")) + "/packaging/" + kEntryName + ".desktop");
  for (std::string line; std::getline(entry, line);)
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return "";
}

TEST(WindowClass, NamesTheLauncherEntry) {
  testing::Program program;
  std::string id;
  ASSERT_TRUE(RunUntil([&] {
    for (const testing::ListedWindow& w : testing::ListWindows())
      if (w.title == "Tarvenna 主页 - Tarvenna") id = w.id;
    return !id.empty() || program.Ended();
  }, 20s)) << program.Stderr();
  ASSERT_FALSE(id.empty()) << program.Stderr();

  // WM_CLASS(STRING) = "instance", "class"
  const std::string property = testing::RunTool({"xprop", "-id", id, "WM_CLASS"});
  std::vector<std::string> names;
  for (auto open = property.find('"'); open != std::string::npos; open = property.find('"', open)) {
    const auto close = property.find('"', open + 1);
    if (close == std::string::npos) break;
    names.push_back(property.substr(open + 1, close - open - 1));
    open = close + 1;
  }
  ASSERT_EQ(names.size(), 2u) << property;
  EXPECT_EQ(names[0], kEntryName);
  EXPECT_EQ(names[1], "Tarvenna");
  EXPECT_EQ(names[1], EntryValue("StartupWMClass")) << "the launcher entry expects another class";

  testing::RunTool({"wmctrl", "-i", "-c", id});
  ASSERT_TRUE(RunUntil([&] { return program.Ended(); }, 20s));
  EXPECT_TRUE(program.ExitedWith(0)) << program.Stderr();
}

}  // namespace
}  // namespace tarvenna
