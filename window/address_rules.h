#pragma once
// What Enter makes of the text in the address box: white space at both
// ends goes, and a text that does not already begin with a scheme and
// "://" (or with "about:") gets "http://" in front.

#include <string>
#include <string_view>

namespace tarvenna::window {

std::string CompleteAddress(std::string_view typed);

}  // namespace tarvenna::window
