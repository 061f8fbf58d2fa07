#pragma once
// Without a font for Simplified Chinese, every text of the browser's shows
// as boxes and nothing on screen can say why; so the browser says it once
// as it starts, on its standard error, in Chinese and in English, naming
// the package that brings the font.

namespace tarvenna::app {

void SayIfFontsAreMissing();

}  // namespace tarvenna::app
