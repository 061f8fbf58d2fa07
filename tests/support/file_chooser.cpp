/*
 * Picks the visible chooser out of all of GTK's top-level windows; when several are visible, the
 * last one listed wins.
 */
#include "tests/support/file_chooser.h"

#include <gtk/gtk.h>

#include "toolkit/gtk_internals.h"

namespace tarvenna::testing {

GtkWidget* OpenChooser() {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
      found = GTK_WIDGET(w->data);
  // Only the list is freed: its windows are borrowed.
  g_list_free(windows);
  return found;
}

bool HasReadItsFolder(GtkWidget* chooser) { return !toolkit::ChooserStillReading(chooser); }

}  // namespace tarvenna::testing
