#include "engine/page/downloads.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/failure.h"
#include "engine/page/download_notices.h"
#include "engine/page/messages.h"
#include "engine/page/page_host.h"
#include "engine/page/save_questions.h"

namespace tarvenna::engine::page {
namespace {

constexpr const char* kDialogKey = "tarvenna-chooser-dialog";

// The chooser's list of files, which gets its model once the folder is read.
GtkTreeView* FileList(GtkWidget* widget) {
  if (GTK_IS_TREE_VIEW(widget)) return GTK_TREE_VIEW(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkTreeView* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c && !found; c = c->next) found = FileList(GTK_WIDGET(c->data));
  g_list_free(children);
  return found;
}

bool StillReading(GtkNativeDialog* chooser) {
  auto* dialog = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(chooser), kDialogKey));
  GtkTreeView* list = dialog ? FileList(dialog) : nullptr;
  return list && !gtk_tree_view_get_model(list);
}

// GTK's chooser, closed while it still reads its folder (a quick Cancel),
// reads on into the list it has already torn down, and warns. So it goes
// once the reading is done, or a few seconds on at most.
void LetGoOnceRead(GtkNativeDialog* chooser) {
  if (!StillReading(chooser)) {
    g_object_unref(chooser);
    return;
  }
  g_object_set_data_full(G_OBJECT(chooser), "tarvenna-chooser-ticks", new int(0),
                         [](gpointer t) { delete static_cast<int*>(t); });
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 100,
      [](gpointer data) -> gboolean {
        auto* chooser = static_cast<GtkNativeDialog*>(data);
        auto* ticks = static_cast<int*>(g_object_get_data(G_OBJECT(chooser), "tarvenna-chooser-ticks"));
        if (StillReading(chooser) && ++*ticks < 50) return G_SOURCE_CONTINUE;
        return G_SOURCE_REMOVE;
      },
      chooser, g_object_unref);
}

// The dialog GTK shows for the chooser: the newest one for that window.
void RememberDialog(GtkNativeDialog* chooser, GtkWindow* parent) {
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)) &&
        gtk_window_get_transient_for(GTK_WINDOW(w->data)) == parent)
      g_object_set_data(G_OBJECT(chooser), kDialogKey, w->data);
  g_list_free(windows);
}

// The chooser puts the saved file on the desktop's recent list once it has
// looked the file up, so some time after the answer: it comes off again as
// soon as it is there.
void TakeOffRecentList(GtkRecentManager* recent, gpointer uri) {
  if (!gtk_recent_manager_has_item(recent, static_cast<const char*>(uri))) return;
  // Gone already if it cannot be removed now: nothing is left to do.
  gtk_recent_manager_remove_item(recent, static_cast<const char*>(uri), nullptr);
  // Frees uri.
  g_signal_handlers_disconnect_matched(recent, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, uri);
}

void KeepOffRecentList(const char* uri) {
  GtkRecentManager* recent = gtk_recent_manager_get_default();
  gpointer kept = g_strdup(uri);
  g_signal_connect_data(recent, "changed", G_CALLBACK(TakeOffRecentList), kept,
                        [](gpointer data, GClosure*) { g_free(data); }, G_CONNECT_DEFAULT);
  TakeOffRecentList(recent, kept);
}

void Answered(GtkNativeDialog* chooser, gint response, gpointer data) {
  auto* download = static_cast<WebKitDownload*>(data);
  base::FromC([&] {
    char* uri = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_uri(GTK_FILE_CHOOSER(chooser)) : nullptr;
    if (uri) {
      KeepOffRecentList(uri);
      webkit_download_set_destination(download, uri);
      g_free(uri);
    } else {
      webkit_download_cancel(download);
    }
  });
  g_object_unref(download);
  LetGoOnceRead(chooser);
}

// Where the chooser opens: the user's download folder, or the home
// folder when the desktop names none or the one it names is not there.
const char* StartFolder() {
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (downloads && g_file_test(downloads, G_FILE_TEST_IS_DIR)) return downloads;
  return g_get_home_dir();
}

gboolean DecideDestination(WebKitDownload* download, gchar* suggested_name, gpointer) {
  base::FromC([&] {
    WebKitWebView* view = webkit_download_get_web_view(download);
    if (view && !TakeSaveQuestion(view)) {
      webkit_download_cancel(download);
      return;
    }
    PageHost* host = view ? PageHost::Of(view) : nullptr;
    GtkWindow* parent = host ? host->DialogParent() : nullptr;
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        messages::kSaveTitle, parent, GTK_FILE_CHOOSER_ACTION_SAVE, messages::kSave, messages::kCancel);
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
    gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
    gtk_file_chooser_set_local_only(files, TRUE);
    // A folder the chooser cannot open (gone since, or not readable) leaves
    // the user at home.
    if (!gtk_file_chooser_set_current_folder(files, StartFolder()))
      gtk_file_chooser_set_current_folder(files, g_get_home_dir());
    if (suggested_name && *suggested_name) gtk_file_chooser_set_current_name(files, suggested_name);
    webkit_download_set_allow_overwrite(download, TRUE);  // the chooser has asked already
    g_signal_connect(chooser, "response", G_CALLBACK(Answered), g_object_ref(download));
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    if (parent) RememberDialog(GTK_NATIVE_DIALOG(chooser), parent);
  });
  // Answered later: the download waits for a destination or a cancel.
  return TRUE;
}

void DownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(DecideDestination), nullptr);
  NoticeDownloadEnd(download);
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

}  // namespace tarvenna::engine::page
