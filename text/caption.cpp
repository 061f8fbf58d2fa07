#include "text/caption.h"

#include <glib.h>

#include <string_view>

namespace tarvenna::text {
namespace {

constexpr const char* kLeftToRightMark = "\u200E";
constexpr const char* kFirstStrongIsolate = "\u2068";
constexpr const char* kPopDirectionalIsolate = "\u2069";
constexpr const char* kPopDirectionalFormatting = "\u202C";

// The right-to-left scripts' characters, by the blocks Unicode keeps for
// them (Hebrew, Arabic, Syriac, Thaana, N'Ko... and their presentation
// forms), and the right-to-left mark. A character of these blocks that is
// not right to left after all only costs an unneeded mark.
bool RightToLeft(gunichar c) {
  return (c >= 0x0590 && c <= 0x08FF) || c == 0x200F || (c >= 0xFB1D && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFE) || (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

}  // namespace

std::string CaptionName(const std::string& name) {
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) return name;
  std::string shown;
  std::string open;  // 'E' for an embedding or override, 'I' for an isolate
  bool formatted = false;
  bool right_to_left = false;
  for (const char* p = name.data(); p < name.data() + name.size(); p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    const std::string_view character(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
    right_to_left = right_to_left || RightToLeft(c);
    if (c >= 0x202A && c <= 0x202E) {
      formatted = true;
      if (c != 0x202C) {
        open += 'E';
      } else if (!open.empty() && open.back() == 'E') {
        open.pop_back();
      } else {
        continue;
      }
    } else if (c >= 0x2066 && c <= 0x2069) {
      formatted = true;
      if (c != 0x2069) {
        open += 'I';
      } else if (const auto isolate = open.rfind('I'); isolate != std::string::npos) {
        open.erase(isolate);  // closing an isolate closes what opened inside it
      } else {
        continue;
      }
    }
    shown += character;
  }
  if (formatted) {
    for (auto it = open.rbegin(); it != open.rend(); ++it)
      shown += *it == 'E' ? kPopDirectionalFormatting : kPopDirectionalIsolate;
    shown = kFirstStrongIsolate + shown + kPopDirectionalIsolate;
  }
  if (formatted || right_to_left) shown = kLeftToRightMark + shown;
  return shown;
}

}  // namespace tarvenna::text
