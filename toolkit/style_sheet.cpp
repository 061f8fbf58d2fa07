/*
 * Parses CSS into a GTK provider when constructed, then adds that one provider to single widgets
 * or to the default screen.
 */
#include "toolkit/style_sheet.h"

#include <gtk/gtk.h>

#include <stdexcept>
#include <string>

#include "base/g_unique.h"

namespace tarvenna::toolkit {

StyleSheet::StyleSheet(const char* css) : provider_(base::GRef<GtkCssProvider>::Adopt(gtk_css_provider_new())) {
  base::GErrorOut error;
  // The -1 means the text ends at its null character.
  if (!gtk_css_provider_load_from_data(provider_.get(), css, -1, error) || error)
    throw std::runtime_error(std::string("style sheet: ") + (error ? error->message : "cannot be read"));
}

void StyleSheet::ApplyTo(GtkWidget* widget) const {
  // A provider on a widget's own context styles that widget alone, not its children. Application
  // priority ranks above the theme and below the user's own style sheet.
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider_.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void StyleSheet::ApplyToScreen() const {
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider_.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace tarvenna::toolkit
