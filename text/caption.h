#pragma once
// The page's name as the window's caption shows it, before " - Tarvenna".

#include <string>

namespace tarvenna::text {

// A page's name as the caption shows it. A window manager lays a caption
// out in the direction of its first strong character: a right-to-left
// letter in the name, or an embedding or override, turned the whole
// caption around ("Tarvenna - exe.png safe" in openbox's title bar). Such a
// name goes behind a left-to-right mark, which shows nothing. Bidi
// formatting characters would moreover reorder what follows them, our
// " - Tarvenna" too: a name that holds one is isolated as well, with every
// embedding, override and isolate of its own closed inside, and a stray
// closing one dropped. Every other character of the name stays as it is,
// control characters too.
std::string CaptionName(const std::string& name);

}  // namespace tarvenna::text
