#pragma once
// Where everything of a browser window lies, in twips from the top left of
// its client area. Nothing moves or resizes a control afterwards; only the
// status bar follows the window's bottom edge and width.

#include "toolkit/system_colors.h"
#include "window/texts.h"

namespace tarvenna::window::layout {

struct Rect {
  int left, top, width, height;
};

struct Button {
  const char* name;
  const char* text;
  const char* picture;  // resource path, or null for a text button
  Rect rect;
};

// In tab order, which is also the order the window makes its controls in.
inline constexpr Button kCommand1{"Command1", texts::kBack, "/org/tarvenna/back.gif", {120, 120, 495, 615}};
inline constexpr Button kCommand2{"Command2", texts::kForward, "/org/tarvenna/forward.gif", {720, 120, 495, 615}};
inline constexpr Button kCommand3{"Command3", texts::kRefresh, "/org/tarvenna/refresh.gif", {1440, 120, 495, 615}};
inline constexpr Button kCommand4{"Command4", texts::kStop, "/org/tarvenna/stop.gif", {2160, 120, 495, 615}};
inline constexpr Button kCommand5{"Command5", texts::kHome, "/org/tarvenna/home.gif", {2880, 120, 495, 615}};
inline constexpr Rect kCombo1{3600, 360, 5775, 300};
inline constexpr Button kCommand6{"Command6", texts::kGo, nullptr, {9480, 360, 975, 375}};
inline constexpr Rect kWebBrowser1{0, 840, 15255, 9735};
inline constexpr int kStatusBar1Height = 300;
inline constexpr Rect kProgressBar1{10200, 10440, 1680, 255};

struct Line {
  const char* name;
  int x, y1, y2;
  int system_color;
};

// Drawn on the window itself, beneath every control; they part the tool
// bar into Back and Forward, Refresh and Stop, Home, and the address box.
inline constexpr Line kLines[] = {
    {"Line1", 1320, 120, 720, toolkit::kColorInactiveBorder},
    {"Line2", 2760, 120, 720, toolkit::kColorScrollBar},
    {"Line3", 3480, 120, 720, toolkit::kColorScrollBar},
};

// The client area when the window is not maximised.
inline constexpr int kRestoredWidth = 4680;
inline constexpr int kRestoredHeight = 3090;

inline constexpr const char* kIcon = "/org/tarvenna/globe.ico";

}  // namespace tarvenna::window::layout
