#pragma once
// Whether the desktop can draw the browser's own texts at all: without a
// font for Simplified Chinese every label and the status line show boxes.

#include <vector>

namespace tarvenna::toolkit {

// Every character of the texts has a glyph in some font of the desktop's,
// as Pango draws the browser's texts: in the interface's font, as
// Simplified Chinese, falling back to any font that has the character.
bool HaveGlyphs(const std::vector<const char*>& texts);

}  // namespace tarvenna::toolkit
