#pragma once
// The controls of the window keep exactly the rectangles the layout gives
// them; the theme's minimum sizes and paddings are taken back by one style
// sheet for the whole screen, which names the controls by these classes.

typedef struct _GtkWidget GtkWidget;

namespace tarvenna::toolkit {

inline constexpr const char* kPictureButtonClass = "tarvenna-picture-button";
inline constexpr const char* kTextButtonClass = "tarvenna-text-button";
inline constexpr const char* kAddressBoxClass = "tarvenna-address-box";
inline constexpr const char* kProgressBarClass = "tarvenna-progress-bar";
inline constexpr const char* kStatusBarClass = "tarvenna-status-bar";

// Idempotent; needs a display.
void InstallStyle();

void AddStyleClass(GtkWidget* widget, const char* style_class);

}  // namespace tarvenna::toolkit
