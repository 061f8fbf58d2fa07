#include "engine/downloads.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/failure.h"
#include "engine/messages.h"
#include "engine/save_questions.h"

namespace tarvenna::engine {
namespace {

void Answered(GtkNativeDialog* chooser, gint response, gpointer data) {
  auto* download = static_cast<WebKitDownload*>(data);
  base::FromC([&] {
    char* uri = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_uri(GTK_FILE_CHOOSER(chooser)) : nullptr;
    if (uri) {
      // The chooser has just put it on the recent list.
      gtk_recent_manager_remove_item(gtk_recent_manager_get_default(), uri, nullptr);
      webkit_download_set_destination(download, uri);
      g_free(uri);
    } else {
      webkit_download_cancel(download);
    }
  });
  g_object_unref(download);
  g_object_unref(chooser);
}

gboolean DecideDestination(WebKitDownload* download, gchar* suggested_name, gpointer) {
  base::FromC([&] {
    WebKitWebView* view = webkit_download_get_web_view(download);
    if (view && !TakeSaveQuestion(view)) {
      webkit_download_cancel(download);
      return;
    }
    GtkWindow* parent = nullptr;
    if (view) {
      GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
      if (GTK_IS_WINDOW(top)) parent = GTK_WINDOW(top);
    }
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        messages::kSaveTitle, parent, GTK_FILE_CHOOSER_ACTION_SAVE, messages::kSave, messages::kCancel);
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
    gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
    gtk_file_chooser_set_local_only(files, TRUE);
    if (suggested_name && *suggested_name) gtk_file_chooser_set_current_name(files, suggested_name);
    webkit_download_set_allow_overwrite(download, TRUE);  // the chooser has asked already
    g_signal_connect(chooser, "response", G_CALLBACK(Answered), g_object_ref(download));
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  });
  // Answered later: the download waits for a destination or a cancel.
  return TRUE;
}

void DownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(DecideDestination), nullptr);
}

// GTK's file chooser remembers what the user did in it: its folder, size
// and sorting in the desktop's settings store (dconf, on disk), and the
// saved file in the desktop's list of recent files. The browser keeps
// nothing. So the chooser finds its settings object already made, in
// memory, where GTK keeps the one it would make on first use (only the
// chooser's: the desktop's other settings are still read as they are).
// The recent list GTK writes out again whenever it changes and on ending,
// even untouched; whatever else it holds stays in it (no entry is dropped
// for its age, the list is never switched off: GTK would empty it).
void KeepChooserStateInMemory(GtkSettings* toolkit) {
  static const GQuark kept = g_quark_from_static_string("-gtk-file-chooser-settings");
  if (g_object_get_qdata(G_OBJECT(toolkit), kept)) return;
  GSettingsBackend* memory = g_memory_settings_backend_new();
  GSettings* settings = g_settings_new_with_backend("org.gtk.Settings.FileChooser", memory);
  g_object_unref(memory);
  g_settings_delay(settings);  // as GTK's own
  g_object_set_qdata_full(G_OBJECT(toolkit), kept, settings, g_object_unref);
  g_object_set(toolkit, "gtk-recent-files-max-age", -1, nullptr);
}

gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (webkit_response_policy_decision_is_mime_type_supported(response)) return FALSE;
  // Only what the user went to: a page's own images or scripts of a kind
  // it cannot show are not offered.
  if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
  webkit_policy_decision_download(decision);
  return TRUE;
}

}  // namespace

void AskWhereToSave(WebKitWebContext* context) {
  if (GtkSettings* toolkit = gtk_settings_get_default()) KeepChooserStateInMemory(toolkit);
  g_signal_connect(context, "download-started", G_CALLBACK(DownloadStarted), nullptr);
}

void OfferUnshownResponses(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(DecidePolicy), nullptr);
}

}  // namespace tarvenna::engine
