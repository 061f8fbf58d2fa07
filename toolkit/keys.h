#pragma once
// Key codes and modifier states as the window's key handlers know them,
// from GDK's key events: Enter is 13, a letter or digit key its capital's
// code, Shift 1, Ctrl 2, Alt 4.

#include <cstdint>

namespace tarvenna::toolkit {

inline constexpr std::int16_t kKeyEnter = 13;

inline constexpr std::int16_t kShiftMask = 1;
inline constexpr std::int16_t kCtrlMask = 2;
inline constexpr std::int16_t kAltMask = 4;

// 0 for any other key: the window looks for Enter alone.
std::int16_t KeyCode(unsigned gdk_keyval);
std::int16_t ShiftState(unsigned gdk_modifier_state);

}  // namespace tarvenna::toolkit
