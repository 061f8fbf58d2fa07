#include "text/caption.h"

#include <glib.h>

#include <string_view>

namespace tarvenna::text {

std::string IsolatedName(const std::string& name) {
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) return name;
  constexpr const char* kFirstStrongIsolate = "\u2068";
  constexpr const char* kPopDirectionalIsolate = "\u2069";
  constexpr const char* kPopDirectionalFormatting = "\u202C";
  std::string shown;
  std::string open;  // 'E' for an embedding or override, 'I' for an isolate
  bool formatted = false;
  for (const char* p = name.data(); p < name.data() + name.size(); p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    const std::string_view character(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
    if (g_unichar_iscntrl(c)) continue;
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
  if (!formatted) return shown;
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    shown += *it == 'E' ? kPopDirectionalFormatting : kPopDirectionalIsolate;
  return kFirstStrongIsolate + shown + kPopDirectionalIsolate;
}

}  // namespace tarvenna::text
