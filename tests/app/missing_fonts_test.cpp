// The built program, started on a desktop without a font for Chinese
// (fontconfig told of a Latin font alone), says once on its standard error,
// in Chinese and in English, what is missing and which package brings it;
// on a desktop with the fonts it says nothing of the kind.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <glib.h>
#include <glib/gstdio.h>

#include "engine/page/messages.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/main_loop.h"
#include "tests/support/program.h"
#include "window/texts.h"

namespace tarvenna {
namespace {

using namespace std::chrono_literals;
using testing::RunUntil;

constexpr const char* kHomeCaption = "Tarvenna 主页 - Tarvenna";
constexpr const char* kInChinese = "Tarvenna：没有能显示中文的字体";
constexpr const char* kInEnglish = "Tarvenna: no font can draw Chinese";
constexpr const char* kPackage = "fonts-noto-cjk";

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

std::string WindowTitled(const std::string& title) {
  for (const testing::ListedWindow& w : testing::ListWindows())
    if (w.title == title) return w.id;
  return "";
}

// A fontconfig configuration of the test's own: Debian's Latin fonts, and
// a cache in its own folder.
class LatinFontsOnly {
 public:
  LatinFontsOnly() {
    char* made = g_dir_make_tmp("tarvenna-fonts-XXXXXX", nullptr);
    dir_ = made ? made : "";
    g_free(made);
    file_ = dir_ + "/fonts.conf";
    std::ofstream(file_) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>"
                            "<dir>/usr/share/fonts/truetype/dejavu</dir><cachedir>"
                         << dir_ << "/cache</cachedir></fontconfig>\n";
  }
  ~LatinFontsOnly() {
    const std::string cache = dir_ + "/cache";
    if (GDir* listing = g_dir_open(cache.c_str(), 0, nullptr)) {
      while (const char* name = g_dir_read_name(listing)) g_remove((cache + "/" + name).c_str());
      g_dir_close(listing);
    }
    g_rmdir(cache.c_str());
    g_remove(file_.c_str());
    g_rmdir(dir_.c_str());
  }
  LatinFontsOnly(const LatinFontsOnly&) = delete;
  LatinFontsOnly& operator=(const LatinFontsOnly&) = delete;
  const std::string& File() const { return file_; }

 private:
  std::string dir_, file_;
};

struct Desktop {
  const char* name;
  bool chinese_font;
};

void PrintTo(const Desktop& desktop, std::ostream* out) { *out << desktop.name; }

class MissingFonts : public ::testing::TestWithParam<Desktop> {};

TEST_P(MissingFonts, AreNamedOnceOnStandardError) {
  ASSERT_TRUE(g_file_test("/usr/share/fonts/truetype/dejavu", G_FILE_TEST_IS_DIR)) << "fonts-dejavu-core is missing";
  LatinFontsOnly fonts;
  // Only the program started now sees it: this process read its own
  // configuration as GTK started.
  if (!GetParam().chinese_font) g_setenv("FONTCONFIG_FILE", fonts.File().c_str(), TRUE);
  testing::Program program;
  g_unsetenv("FONTCONFIG_FILE");

  // The check runs once the window is up, as soon as the main loop has
  // nothing else to do; the home page's title comes from the web process,
  // which the loop waits for long before.
  ASSERT_TRUE(RunUntil([&] { return !WindowTitled(kHomeCaption).empty() || program.Ended(); }, 20s))
      << "no window; standard error:\n" << program.Stderr();
  testing::RunTool({"wmctrl", "-i", "-c", WindowTitled(kHomeCaption)});
  ASSERT_TRUE(RunUntil([&] { return program.Ended(); }, 20s)) << "the program outlived its window";
  EXPECT_TRUE(program.ExitedWith(0)) << program.Stderr();

  const std::string said = program.Stderr();
  const int times = GetParam().chinese_font ? 0 : 1;
  EXPECT_EQ(Count(said, kInChinese), times) << said;
  EXPECT_EQ(Count(said, kInEnglish), times) << said;
  EXPECT_EQ(Count(said, kPackage), 4 * times) << said;  // twice in each language
}

INSTANTIATE_TEST_SUITE_P(Desktops, MissingFonts,
                         ::testing::Values(Desktop{"WithoutAChineseFont", false},
                                           Desktop{"WithTheDesktopsFonts", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The check covers every text of the window's and the engine's: each one
// declared in their lists of texts is in the list the check reads.
TEST(MissingFonts, TheCheckCoversEveryOwnText) {
  const char* source = std::getenv("TARVENNA_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const auto declared = [&](const std::string& path) {
    std::ifstream in(std::string(source) + "/" + path);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // "inline constexpr const char* kName =", not the list itself.
    const std::string declaration = "inline constexpr const char* k";
    long n = 0;
    for (auto at = text.find(declaration); at != std::string::npos; at = text.find(declaration, at + 1)) {
      auto end = at + declaration.size();
      while (end < text.size() && (g_ascii_isalnum(text[end]) || text[end] == '_')) ++end;
      if (text.compare(end, 2, " =") == 0) ++n;
    }
    return n;
  };
  const std::set<const char*> window(std::begin(window::texts::kAll), std::end(window::texts::kAll));
  const std::set<const char*> engine(std::begin(engine::messages::kAll), std::end(engine::messages::kAll));
  EXPECT_EQ(static_cast<long>(window.size()), declared("window/texts.h"));
  EXPECT_EQ(static_cast<long>(engine.size()), declared("engine/page/messages.h"));
}

}  // namespace
}  // namespace tarvenna
