#pragma once
// What counts as a complete address. The address box completes what a
// user types by this rule, and the engine turns a bare host name handed to
// Navigate into the address the user means by the same rule.

#include <string>
#include <string_view>

namespace tarvenna::text {

// True when text begins with "http://", "https://", "file://", the start
// page's own scheme and "://", or "about:", in any letter case. Any other
// scheme, a script's above all, is not one a typed address may name.
bool IsCompleteAddress(std::string_view text);

// The address WebKit should load for text: text itself when it is
// complete, otherwise text with "http://" in front.
std::string LoadableAddress(std::string_view text);

// What Enter makes of the text in the address box: white space before it
// goes (so that " http://a" is not made "http:// http://a"), and a text
// that is not complete gets "http://" in front. White space after it
// stays: the box and its list keep the text as it was typed.
std::string CompleteAddress(std::string_view typed);

// text without the white space at its beginning. Any Unicode space
// counts, the ideographic space of Chinese input too; a stray byte that is
// no UTF-8 stays.
std::string_view TrimLeadingWhiteSpace(std::string_view text);

// text without the white space at both ends, by the same rule.
std::string_view TrimWhiteSpace(std::string_view text);

// True when WebKit would take text for a javascript: address and run it in
// the page shown. It reads an address as the URL standard does: without
// the C0 controls and blanks at both ends, without any tab or line break,
// and with the scheme in any letter case.
bool RunsScript(std::string_view text);

inline constexpr std::string_view kWebScheme = "http://";
// The scheme of the browser's own pages (its start page).
inline constexpr const char* kHomeScheme = "tarvenna";

}  // namespace tarvenna::text
