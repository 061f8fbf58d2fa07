#include "toolkit/system_colors.h"

#include <array>
#include <cstdint>

namespace tarvenna::toolkit {
namespace {

struct Entry {
  const char* theme_name;  // a named colour of GTK themes, or null
  std::uint32_t classic;   // 0xRRGGBB
};

// By index: scroll bar, desktop, active caption, inactive caption, menu,
// window, window frame, menu text, window text, caption text, active border,
// inactive border, app workspace, highlight, highlight text, button face,
// button shadow, grey text, button text, inactive caption text, button
// highlight.
constexpr std::array<Entry, 21> kTable{{
    {"borders", 0xC8C8C8},
    {nullptr, 0x3A6EA5},
    {"theme_selected_bg_color", 0x0A246A},
    {"unfocused_borders", 0x808080},
    {"theme_base_color", 0xD4D0C8},
    {"theme_base_color", 0xFFFFFF},
    {"theme_fg_color", 0x000000},
    {"theme_fg_color", 0x000000},
    {"theme_text_color", 0x000000},
    {"theme_selected_fg_color", 0xFFFFFF},
    {"borders", 0xD4D0C8},
    {"unfocused_borders", 0xD4D0C8},
    {"theme_bg_color", 0x808080},
    {"theme_selected_bg_color", 0x0A246A},
    {"theme_selected_fg_color", 0xFFFFFF},
    {"theme_bg_color", 0xD4D0C8},
    {"borders", 0x808080},
    {"insensitive_fg_color", 0x808080},
    {"theme_fg_color", 0x000000},
    {"theme_unfocused_fg_color", 0xD4D0C8},
    {"theme_base_color", 0xFFFFFF},
}};

Gdk::RGBA FromRgb(std::uint32_t rgb) {
  Gdk::RGBA color;
  color.set_rgba_u(static_cast<gushort>(((rgb >> 16) & 0xFF) * 257),
                   static_cast<gushort>(((rgb >> 8) & 0xFF) * 257),
                   static_cast<gushort>((rgb & 0xFF) * 257));
  return color;
}

}  // namespace

Gdk::RGBA SystemColor(int index, const Glib::RefPtr<Gtk::StyleContext>& style) {
  if (index < 0 || index >= static_cast<int>(kTable.size())) return FromRgb(0);
  const Entry& entry = kTable[static_cast<std::size_t>(index)];
  Gdk::RGBA color;
  if (entry.theme_name && style && style->lookup_color(entry.theme_name, color)) return color;
  return FromRgb(entry.classic);
}

}  // namespace tarvenna::toolkit
