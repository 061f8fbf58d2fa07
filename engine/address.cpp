#include "engine/address.h"

#include <glib.h>

namespace tarvenna::engine {
namespace {

constexpr bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool IsSchemeChar(char c) {
  return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Only text is folded, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// True when [from, to) is exactly one whole character and it is white
// space.
bool IsSpace(const char* from, const char* to) {
  const gunichar c = g_utf8_get_char_validated(from, to - from);
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return false;
  // The length check keeps stray bytes: for 0x20 0x80 the character read is a one-byte space, but
  // the span is two.
  return g_unichar_to_utf8(c, nullptr) == to - from && g_unichar_isspace(c);
}

}  // namespace

std::string_view TrimWhiteSpace(std::string_view text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end) {
    const char* next = g_utf8_next_char(begin);
    if (next > end || !IsSpace(begin, next)) break;
    begin = next;
  }
  while (end > begin) {
    const char* prev = g_utf8_find_prev_char(begin, end);
    if (!prev) prev = begin;
    if (!IsSpace(prev, end)) break;
    end = prev;
  }
  return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

bool IsCompleteAddress(std::string_view text) {
  if (StartsWithNoCase(text, "about:")) return true;
  if (text.empty() || !IsAsciiLetter(text[0])) return false;
  std::size_t i = 1;
  while (i < text.size() && IsSchemeChar(text[i])) ++i;
  // In "localhost:8080" the scan stops at the colon and finds ":80", so it counts as incomplete.
  return text.substr(i, 3) == "://";
}

std::string LoadableAddress(std::string_view text) {
  if (IsCompleteAddress(text)) return std::string(text);
  std::string address(kWebScheme);
  address += text;
  return address;
}

}  // namespace tarvenna::engine
