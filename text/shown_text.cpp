/*
 * Repairs the text to valid UTF-8 first, then walks it once by character, leaving out the middle
 * of a long one and swapping each hidden character for a visible mark.
 */
#include "text/shown_text.h"

#include <glib.h>

namespace tarvenna::text {
namespace {

bool Hidden(gunichar c) {
  switch (g_unichar_type(c)) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR: return true;
    default: break;
  }
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string ShownSafely(std::string_view text) {
  char* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  const glong length = g_utf8_strlen(valid, -1);
  const glong keep = static_cast<glong>(kShownLimit) / 2;
  std::string shown;
  glong index = 0;
  for (const char* p = valid; *p; p = g_utf8_next_char(p), ++index) {
    // With 1200 characters, 0 to 499 and 700 to 1199 stay; the ellipsis goes in once, at 500, so
    // 1001 are shown.
    if (length > static_cast<glong>(kShownLimit) && index >= keep && index < length - keep) {
      if (index == keep) shown += "\u2026";
      continue;
    }
    const gunichar c = g_utf8_get_char(p);
    if (Hidden(c))
      shown += "\uFFFD";
    else
      shown.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
  }
  g_free(valid);
  return shown;
}

}  // namespace tarvenna::text
