#pragma once
// Where everything of a browser window lies, in twips from the top left of
// its client area. Nothing moves or resizes a control afterwards; only the
// status bar follows the window's bottom edge and width.

#include <cstddef>
#include <iterator>
#include <string_view>

#include "toolkit/system_colors.h"
#include "toolkit/units.h"
#include "window/texts.h"

namespace tarvenna::window::layout {

enum class Kind {
  kButton,       // its picture above its text, or its text alone
  kAddressBox,   // an editable drop-down box
  kBrowser,      // the component's page
  kStatusBar,    // docked: along the bottom edge, across the whole width
  kProgressBar,  // horizontal
};

struct Control {
  const char* name;
  Kind kind;
  const char* text;         // a button's; null for the other kinds
  const char* picture;      // a button's resource path, or null for text alone
  toolkit::TwipsRect rect;  // of a docked control, only the height counts
  int tab_index;            // its place in the order the Tab key visits
};

// Every control of the window, in the order the window makes them, which
// is also their stacking order, the first lowest.
inline constexpr Control kControls[] = {
    {"Command1", Kind::kButton, texts::kBack, "/org/tarvenna/back.gif", {120, 120, 495, 615}, 0},
    {"Command2", Kind::kButton, texts::kForward, "/org/tarvenna/forward.gif", {720, 120, 495, 615}, 1},
    {"Command3", Kind::kButton, texts::kRefresh, "/org/tarvenna/refresh.gif", {1440, 120, 495, 615}, 2},
    {"Command4", Kind::kButton, texts::kStop, "/org/tarvenna/stop.gif", {2160, 120, 495, 615}, 3},
    {"Command5", Kind::kButton, texts::kHome, "/org/tarvenna/home.gif", {2880, 120, 495, 615}, 4},
    {"Combo1", Kind::kAddressBox, nullptr, nullptr, {3600, 360, 5775, 300}, 5},
    {"Command6", Kind::kButton, texts::kGo, nullptr, {9480, 360, 975, 375}, 6},
    {"WebBrowser1", Kind::kBrowser, nullptr, nullptr, {0, 840, 15255, 9735}, 7},
    {"StatusBar1", Kind::kStatusBar, nullptr, nullptr, {0, 0, 0, 300}, 8},
    {"ProgressBar1", Kind::kProgressBar, nullptr, nullptr, {10200, 10440, 1680, 255}, 9},
};

// The row of the control named name; a name the table lacks does not
// compile.
consteval std::size_t Row(std::string_view name) {
  for (std::size_t row = 0; row < std::size(kControls); ++row)
    if (kControls[row].name == name) return row;
  throw "no control of that name";
}

struct Line {
  int x, y1, y2;
  toolkit::SystemColor color;
};

// Line1 to Line3, drawn on the window itself beneath every control; they
// part the tool bar into Back and Forward, Refresh and Stop, Home, and the
// address box.
inline constexpr Line kLines[] = {
    {1320, 120, 720, toolkit::SystemColor::kInactiveBorder},
    {2760, 120, 720, toolkit::SystemColor::kScrollBar},
    {3480, 120, 720, toolkit::SystemColor::kScrollBar},
};

// The client area when the window is not maximised.
inline constexpr int kRestoredWidth = 4680;
inline constexpr int kRestoredHeight = 3090;

inline constexpr const char* kIcon = "/org/tarvenna/globe.ico";

}  // namespace tarvenna::window::layout
