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

GSettings* FileChooserSettings() {
  GtkSettings* toolkit = gtk_settings_get_default();
  return toolkit ? static_cast<GSettings*>(g_object_get_qdata(G_OBJECT(toolkit), ChooserSettingsKey())) : nullptr;
}

}  // namespace tarvenna::toolkit
