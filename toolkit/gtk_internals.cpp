#include "toolkit/gtk_internals.h"

// GLib's in-memory settings store is part of its API for those who write
// settings stores, which GLib hides unless asked for.
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>
#include <gtk/gtk.h>

namespace tarvenna::toolkit {
namespace {

GQuark ChooserSettingsKey() {
  static const GQuark key = g_quark_from_static_string("-gtk-file-chooser-settings");
  return key;
}

}  // namespace

// The recent list GTK writes out again whenever it changes and on ending,
// even untouched; whatever else it holds stays in it (no entry is dropped
// for its age, the list is never switched off: GTK would empty it).
void KeepFileChooserStateInMemory() {
  GtkSettings* toolkit = gtk_settings_get_default();
  if (!toolkit || g_object_get_qdata(G_OBJECT(toolkit), ChooserSettingsKey())) return;
  GSettingsBackend* memory = g_memory_settings_backend_new();
  GSettings* settings = g_settings_new_with_backend("org.gtk.Settings.FileChooser", memory);
  g_object_unref(memory);
  g_settings_delay(settings);  // as GTK's own
  g_object_set_qdata_full(G_OBJECT(toolkit), ChooserSettingsKey(), settings, g_object_unref);
  g_object_set(toolkit, "gtk-recent-files-max-age", -1, nullptr);
}

GtkWidget* DialogOfNativeChooser(GtkWindow* parent) {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)) &&
        gtk_window_get_transient_for(GTK_WINDOW(w->data)) == parent)
      found = GTK_WIDGET(w->data);
  g_list_free(windows);
  return found;
}

namespace {

GtkTreeView* FileList(GtkWidget* widget) {
  if (GTK_IS_TREE_VIEW(widget)) return GTK_TREE_VIEW(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkTreeView* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c && !found; c = c->next) found = FileList(GTK_WIDGET(c->data));
  g_list_free(children);
  return found;
}

struct Letting {
  GtkNativeDialog* chooser;
  GWeakRef dialog;
  int ticks = 0;
};

gboolean TryLettingGo(gpointer data) {
  auto* letting = static_cast<Letting*>(data);
  auto* dialog = static_cast<GtkWidget*>(g_weak_ref_get(&letting->dialog));
  const bool reading = dialog && ChooserStillReading(dialog);
  if (dialog) g_object_unref(dialog);
  return reading && ++letting->ticks < 50 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

}  // namespace

bool ChooserStillReading(GtkWidget* dialog) {
  GtkTreeView* list = FileList(dialog);
  return list && !gtk_tree_view_get_model(list);
}

void LetGoOfChooserOnceRead(GtkNativeDialog* chooser, GtkWidget* dialog) {
  if (!dialog || !ChooserStillReading(dialog)) {
    g_object_unref(chooser);
    return;
  }
  auto* letting = new Letting{chooser, {}};
  g_weak_ref_init(&letting->dialog, dialog);
  g_timeout_add_full(G_PRIORITY_DEFAULT, 100, TryLettingGo, letting, [](gpointer data) {
    auto* letting = static_cast<Letting*>(data);
    g_weak_ref_clear(&letting->dialog);
    g_object_unref(letting->chooser);
    delete letting;
  });
}

GSettings* FileChooserSettings() {
  GtkSettings* toolkit = gtk_settings_get_default();
  return toolkit ? static_cast<GSettings*>(g_object_get_qdata(G_OBJECT(toolkit), ChooserSettingsKey())) : nullptr;
}

}  // namespace tarvenna::toolkit
