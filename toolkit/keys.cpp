#include "toolkit/keys.h"

#include <gdk/gdk.h>

namespace tarvenna::toolkit {

std::int16_t KeyCode(unsigned keyval) {
  const unsigned upper = gdk_keyval_to_upper(keyval);
  if ((upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9')) return static_cast<std::int16_t>(upper);
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return static_cast<std::int16_t>(112 + (keyval - GDK_KEY_F1));
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return static_cast<std::int16_t>(96 + (keyval - GDK_KEY_KP_0));
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: return kKeyEnter;
    case GDK_KEY_BackSpace: return 8;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab: return 9;
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R: return 16;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R: return 17;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R: return 18;
    case GDK_KEY_Pause: return 19;
    case GDK_KEY_Caps_Lock: return 20;
    case GDK_KEY_Escape: return 27;
    case GDK_KEY_space: return 32;
    case GDK_KEY_Page_Up: return 33;
    case GDK_KEY_Page_Down: return 34;
    case GDK_KEY_End: return 35;
    case GDK_KEY_Home: return 36;
    case GDK_KEY_Left: return 37;
    case GDK_KEY_Up: return 38;
    case GDK_KEY_Right: return 39;
    case GDK_KEY_Down: return 40;
    case GDK_KEY_Insert: return 45;
    case GDK_KEY_Delete: return 46;
    default: return 0;
  }
}

std::int16_t ShiftState(unsigned state) {
  std::int16_t shift = 0;
  if (state & GDK_SHIFT_MASK) shift |= kShiftMask;
  if (state & GDK_CONTROL_MASK) shift |= kCtrlMask;
  if (state & GDK_MOD1_MASK) shift |= kAltMask;
  return shift;
}

}  // namespace tarvenna::toolkit
