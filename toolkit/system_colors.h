#pragma once
// The Windows system colours the window's separator lines are drawn in, by
// their index in that table, answered from the current GTK theme so that
// they follow the user's colour scheme.

typedef struct _GdkRGBA GdkRGBA;
typedef struct _GtkStyleContext GtkStyleContext;

namespace tarvenna::toolkit {

enum class SystemColor {
  kScrollBar = 0,
  kInactiveBorder = 11,
};

// Looks the colour up anew on each call; a theme that does not name it
// gets the classic default.
void LookUpColor(SystemColor color, GtkStyleContext* style, GdkRGBA* rgba);

}  // namespace tarvenna::toolkit
