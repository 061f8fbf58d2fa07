#pragma once
// What counts as a complete address. The address box completes what a
// user types by this rule, and the engine turns a bare host name handed to
// Navigate into the address the user means by the same rule.

#include <string>
#include <string_view>

namespace tarvenna::engine {

// True when text begins with a scheme followed by "://" (a letter, then
// letters, digits, "+", "-" or ".", in any case) or with "about:".
bool IsCompleteAddress(std::string_view text);

// The address WebKit should load for text: text itself when it is
// complete, otherwise text with "http://" in front.
std::string LoadableAddress(std::string_view text);

// text without the white space at both ends. Any Unicode space counts,
// the ideographic space of Chinese input too; a stray byte that is no
// UTF-8 stays.
std::string_view TrimWhiteSpace(std::string_view text);

inline constexpr std::string_view kWebScheme = "http://";

}  // namespace tarvenna::engine
