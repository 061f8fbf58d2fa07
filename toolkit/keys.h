#pragma once
// Key codes and modifier states as the window's key handlers know them
// (Enter is 13, letters their capital's code, Shift 1, Ctrl 2, Alt 4),
// from GDK's key events.

#include <cstdint>

typedef struct _GdkEventKey GdkEventKey;

namespace tarvenna::toolkit {

inline constexpr std::int16_t kKeyEnter = 13;

inline constexpr std::int16_t kShiftMask = 1;
inline constexpr std::int16_t kCtrlMask = 2;
inline constexpr std::int16_t kAltMask = 4;

// 0 for a key that has no code of its own.
std::int16_t KeyCode(unsigned gdk_keyval);
std::int16_t ShiftState(unsigned gdk_modifier_state);

}  // namespace tarvenna::toolkit
