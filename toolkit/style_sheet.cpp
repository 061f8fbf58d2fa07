#include "toolkit/style_sheet.h"

#include <gtk/gtk.h>

namespace tarvenna::toolkit {

StyleSheet::StyleSheet(const char* css) : provider_(gtk_css_provider_new()) {
  gtk_css_provider_load_from_data(provider_, css, -1, nullptr);
}

void StyleSheet::ApplyTo(GtkWidget* widget) const {
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider_),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace tarvenna::toolkit
