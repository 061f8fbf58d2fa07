/*
 * Finds a visible GTK file chooser among the process's toplevel windows and tells from its list
 * whether the folder has loaded.
 */
#include "tests/support/file_chooser.h"

#include <gtk/gtk.h>

namespace tarvenna::testing {
namespace {

// The chooser's list of files: it gets its model once the folder is read.
GtkTreeView* FileList(GtkWidget* widget) {
  // Searches depth first through nested containers; the first tree view found ends it.
  if (GTK_IS_TREE_VIEW(widget)) return GTK_TREE_VIEW(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkTreeView* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c && !found; c = c->next) found = FileList(GTK_WIDGET(c->data));
  // Only the list is ours to free; the widgets still belong to their container.
  g_list_free(children);
  return found;
}

}  // namespace

GtkWidget* OpenChooser() {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
      found = GTK_WIDGET(w->data);
  g_list_free(windows);
  return found;
}

bool HasReadItsFolder(GtkWidget* chooser) {
  GtkTreeView* list = FileList(chooser);
  // A chooser with no list counts as not ready.
  return list && gtk_tree_view_get_model(list);
}

}  // namespace tarvenna::testing
