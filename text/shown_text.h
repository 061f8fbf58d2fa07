#pragma once
// Text that a page or a server chose (a link's address, a file's name),
// made fit for a line of the browser's own.

#include <string>
#include <string_view>

namespace tarvenna::text {

// text as valid UTF-8, with each control character, line break and
// bidirectional formatting character replaced by U+FFFD: a right-to-left
// override would turn "txt.exe" into what reads as "exe.txt", and would
// reorder the browser's words around it. Over kShownLimit characters,
// the middle gives way to an ellipsis: no line shows that much, and
// laying out a 100 KB address for each move of the pointer would stall.
inline constexpr std::size_t kShownLimit = 1000;
std::string ShownSafely(std::string_view text);

}  // namespace tarvenna::text
