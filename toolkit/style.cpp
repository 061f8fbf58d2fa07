/*
 * Holds the style sheet for the window's controls and puts it on the screen once. A control opts
 * in by taking one of the style classes through AddStyleClass, and the sheet's selectors then
 * match it.
 */
#include "toolkit/style.h"

#include <gtk/gtk.h>

#include "toolkit/style_sheet.h"

namespace tarvenna::toolkit {
namespace {

// The class names are spelled out here and must match the constants in the header, or a rule
// silently stops applying. Order counts where selectors are equal: the trough's 15px height
// follows the rule that sets it to 0 and so wins. The arrow's 16px wins over the address box's
// general 0 by naming the element, which is more specific than the asterisk.
constexpr const char* kSheet = R"css(
button.tarvenna-picture-button, button.tarvenna-text-button {
  min-width: 0; min-height: 0; padding: 0;
}
combobox.tarvenna-address-box, combobox.tarvenna-address-box * {
  min-width: 0; min-height: 0;
}
combobox.tarvenna-address-box entry { padding-top: 0; padding-bottom: 0; padding-left: 3px; }
combobox.tarvenna-address-box button { padding: 0 3px; }
/* The list drops down as a list, not as a menu: GTK builds a menu item
   for every entry and lays the menu out anew for each one added, which
   for a long list took seconds of every window's time; a list shows large
   lists at once. */
combobox.tarvenna-address-box { -GtkComboBox-appears-as-list: true; }
/* The arrow is all that tells the box drops down: it keeps its size. */
combobox.tarvenna-address-box arrow { min-width: 16px; min-height: 16px; }
progressbar.tarvenna-progress-bar, progressbar.tarvenna-progress-bar trough {
  min-width: 0; min-height: 0; padding: 0;
}
progressbar.tarvenna-progress-bar trough { min-height: 15px; }
progressbar.tarvenna-progress-bar progress { min-height: 15px; min-width: 0; }
/* The bar lies over the page in a window of its own: it paints the
   window's background itself, or the page would show through. */
.tarvenna-status-bar {
  background-color: @theme_bg_color; border-top: 1px solid @borders; padding: 0 4px;
}
.tarvenna-status-bar label { min-height: 0; }
/* The theme eases a control from one look to the next over a fifth of a
   second: the window becoming active redrew it a dozen times at start-up.
   The tool bar changes its look at once. */
button.tarvenna-picture-button, button.tarvenna-text-button, combobox.tarvenna-address-box *,
progressbar.tarvenna-progress-bar * { transition: none; }
)css";

}  // namespace

void InstallStyle() {
  static const StyleSheet sheet(kSheet);
  // A static's initializer runs once, so later calls do nothing. If reading the sheet throws,
  // neither static is set and the next call tries again.
  static const bool installed = (sheet.ApplyToScreen(), true);
  static_cast<void>(installed);
}

void AddStyleClass(GtkWidget* widget, const char* style_class) {
  gtk_style_context_add_class(gtk_widget_get_style_context(widget), style_class);
}

}  // namespace tarvenna::toolkit
