#pragma once
// A text GLib, GTK or WebKit may answer with null, as a string: "" then.

#include <string>

namespace tarvenna::base {

inline std::string OrEmpty(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace tarvenna::base
