/*
 * Two stateless translations of a GDK key event's fields into 16-bit codes.
 */
#include "toolkit/keys.h"

#include <gdk/gdk.h>

namespace tarvenna::toolkit {

std::int16_t KeyCode(unsigned keyval) {
  if (keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_ISO_Enter) return kKeyEnter;
  // Folding case first lets one range serve both: 'a' (97) and 'A' (65) both give 65. Keypad
  // digits have other keyvals and give 0.
  const unsigned upper = gdk_keyval_to_upper(keyval);
  if ((upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9')) return static_cast<std::int16_t>(upper);
  return 0;
}

std::int16_t ShiftState(unsigned state) {
  std::int16_t shift = 0;
  if (state & GDK_SHIFT_MASK) shift |= kShiftMask;
  if (state & GDK_CONTROL_MASK) shift |= kCtrlMask;
  if (state & GDK_MOD1_MASK) shift |= kAltMask;
  return shift;
}

}  // namespace tarvenna::toolkit
