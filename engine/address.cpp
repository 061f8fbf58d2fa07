#include "engine/address.h"

namespace tarvenna::engine {
namespace {

constexpr bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool IsSchemeChar(char c) {
  return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsCompleteAddress(std::string_view text) {
  if (StartsWithNoCase(text, "about:")) return true;
  if (text.empty() || !IsAsciiLetter(text[0])) return false;
  std::size_t i = 1;
  while (i < text.size() && IsSchemeChar(text[i])) ++i;
  return text.substr(i, 3) == "://";
}

std::string LoadableAddress(std::string_view text) {
  if (IsCompleteAddress(text)) return std::string(text);
  std::string address(kWebScheme);
  address += text;
  return address;
}

}  // namespace tarvenna::engine
