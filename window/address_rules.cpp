#include "window/address_rules.h"

#include <glib.h>

#include "engine/address.h"

namespace tarvenna::window {
namespace {

// Any Unicode space counts, the ideographic space of Chinese input too.
std::string_view Trimmed(std::string_view text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end) {
    const char* next = g_utf8_find_next_char(begin, end);
    if (!next) next = end;
    const gunichar c = g_utf8_get_char_validated(begin, next - begin);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || !g_unichar_isspace(c)) break;
    begin = next;
  }
  while (end > begin) {
    const char* prev = g_utf8_find_prev_char(begin, end);
    if (!prev) prev = begin;
    const gunichar c = g_utf8_get_char_validated(prev, end - prev);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || !g_unichar_isspace(c)) break;
    end = prev;
  }
  return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

}  // namespace

std::string CompleteAddress(std::string_view typed) {
  return engine::LoadableAddress(Trimmed(typed));
}

}  // namespace tarvenna::window
