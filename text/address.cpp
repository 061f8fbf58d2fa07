#include "text/address.h"

#include <glib.h>

#include <string>


namespace tarvenna::text {
namespace {

// prefix is NUL-terminated; a NUL in text ends the comparison unequal.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && g_ascii_strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// True when [from, to) is exactly one whole character and it is white
// space.
bool IsSpace(const char* from, const char* to) {
  const gunichar c = g_utf8_get_char_validated(from, to - from);
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return false;
  // A space followed by a stray 0x80 decodes as the space, one byte of the two given, so the
  // length test refuses the pair.
  return g_unichar_to_utf8(c, nullptr) == to - from && g_unichar_isspace(c);
}

}  // namespace

std::string_view TrimLeadingWhiteSpace(std::string_view text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end) {
    // The step comes from the lead byte alone and can pass the end when the last character is cut
    // short.
    const char* next = g_utf8_next_char(begin);
    if (next > end || !IsSpace(begin, next)) break;
    begin = next;
  }
  return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

std::string_view TrimWhiteSpace(std::string_view text) {
  text = TrimLeadingWhiteSpace(text);
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (end > begin) {
    const char* prev = g_utf8_find_prev_char(begin, end);
    // Only continuation bytes are left: taken together they are no character, so the loop ends and
    // they stay.
    if (!prev) prev = begin;
    if (!IsSpace(prev, end)) break;
    end = prev;
  }
  return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

bool IsCompleteAddress(std::string_view text) {
  static const std::string home_scheme = std::string(kHomeScheme) + "://";
  for (std::string_view kept : {std::string_view("http://"), std::string_view("https://"),
                                std::string_view("file://"), std::string_view(home_scheme),
                                std::string_view("about:")})
    if (StartsWithNoCase(text, kept)) return true;
  return false;
}

std::string LoadableAddress(std::string_view text) {
  if (IsCompleteAddress(text)) return std::string(text);
  std::string address(kWebScheme);
  address += text;
  return address;
}

std::string CompleteAddress(std::string_view typed) { return LoadableAddress(TrimLeadingWhiteSpace(typed)); }

bool RunsScript(std::string_view text) {
  auto blank_or_control = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && blank_or_control(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank_or_control(text.back())) text.remove_suffix(1);
  std::string read;
  for (char c : text)
    if (c != '\t' && c != '\n' && c != '\r') read += c;
  // GLib gives the scheme in lower case, so "Java\tScript:x", its tab dropped above, compares
  // equal here.
  const char* scheme = g_uri_peek_scheme(read.c_str());
  return scheme && std::string_view(scheme) == "javascript";
}

}  // namespace tarvenna::text
