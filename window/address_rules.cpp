#include "window/address_rules.h"

#include <glib.h>

#include "engine/address.h"

namespace tarvenna::window {
namespace {

// True when [from, to) is exactly one whole character and it is white
// space. A stray byte that is no UTF-8 is kept, also next to a blank.
bool IsSpace(const char* from, const char* to) {
  const gunichar c = g_utf8_get_char_validated(from, to - from);
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return false;
  return g_unichar_to_utf8(c, nullptr) == to - from && g_unichar_isspace(c);
}

// Any Unicode space counts, the ideographic space of Chinese input too.
std::string_view Trimmed(std::string_view text) {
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

}  // namespace

std::string CompleteAddress(std::string_view typed) {
  return engine::LoadableAddress(Trimmed(typed));
}

}  // namespace tarvenna::window
