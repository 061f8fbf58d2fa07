/*
 * Gathers the window's fixed texts and the engine's messages into one list and asks the toolkit
 * whether glyphs exist for them; a bilingual notice goes to standard error only when the answer is
 * no.
 */
#include "app/missing_fonts.h"

#include <cstdio>
#include <iterator>
#include <vector>

#include "engine/page/messages.h"
#include "toolkit/glyphs.h"
#include "window/texts.h"

namespace tarvenna::app {
namespace {

constexpr const char* kNoFont =
    "Tarvenna：没有能显示中文的字体，窗口里的文字会显示为方框。请安装软件包 fonts-noto-cjk"
    "（sudo apt install fonts-noto-cjk）。\n"
    "Tarvenna: no font can draw Chinese, so the window's texts show as boxes. Install the package "
    "fonts-noto-cjk (sudo apt install fonts-noto-cjk).\n";

}  // namespace

void SayIfFontsAreMissing() {
  std::vector<const char*> texts(std::begin(window::texts::kAll), std::end(window::texts::kAll));
  // Both sets go into one check, so a gap in either gives one notice, not two.
  texts.insert(texts.end(), std::begin(engine::messages::kAll), std::end(engine::messages::kAll));
  if (!toolkit::HaveGlyphs(texts)) std::fputs(kNoFont, stderr);
}

}  // namespace tarvenna::app
