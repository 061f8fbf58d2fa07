#pragma once
// What Enter makes of the text in the address box: white space at both
// ends goes, and a text that does not already begin with "http://",
// "https://", "file://", the start page's scheme and "://", or "about:"
// (in any letter case) gets "http://" in front.

#include <string>
#include <string_view>

namespace tarvenna::window {

std::string CompleteAddress(std::string_view typed);

}  // namespace tarvenna::window
