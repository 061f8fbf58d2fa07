#pragma once
// The page's name as the window's caption shows it, before " - Tarvenna".

#include <string>

namespace tarvenna::text {

// A page's name as the caption shows it. Bidi formatting characters in it
// would reorder what follows them, our " - Tarvenna" too (a right-to-left
// override turned it into "annevraT - "): such a name is isolated, with
// every embedding, override and isolate of its own closed inside, and a
// stray closing one dropped. Control characters go. Any other name is
// shown exactly as it is.
std::string IsolatedName(const std::string& name);

}  // namespace tarvenna::text
