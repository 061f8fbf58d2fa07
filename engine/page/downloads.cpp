#include "engine/page/downloads.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/attached.h"
#include "base/failure.h"
#include "engine/page/messages.h"
#include "engine/page/page_host.h"
#include "engine/page/save_questions.h"
#include "text/file_names.h"
#include "toolkit/gtk_internals.h"
#include "toolkit/recent_files.h"

namespace tarvenna::engine::page {
namespace {

// The dialog GTK shows for a chooser, held weakly on the chooser.
struct ShownDialog {
  explicit ShownDialog(GtkWidget* dialog) { g_weak_ref_init(&dialog_, dialog); }
  ~ShownDialog() { g_weak_ref_clear(&dialog_); }
  // A reference to it, or null.
  GtkWidget* Get() { return static_cast<GtkWidget*>(g_weak_ref_get(&dialog_)); }

 private:
  GWeakRef dialog_;
};

void Answered(GtkNativeDialog* chooser, gint response, gpointer data) {
  auto* download = static_cast<WebKitDownload*>(data);
  base::FromC([&] {
    char* uri = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_uri(GTK_FILE_CHOOSER(chooser)) : nullptr;
    if (uri) {
      toolkit::KeepOffRecentList(uri);
      webkit_download_set_destination(download, uri);
      g_free(uri);
    } else {
      webkit_download_cancel(download);
    }
  });
  g_object_unref(download);
  ShownDialog* shown = base::Attached<ShownDialog>::Find(chooser);
  GtkWidget* dialog = shown ? shown->Get() : nullptr;
  toolkit::LetGoOfChooserOnceRead(chooser, dialog);
  if (dialog) g_object_unref(dialog);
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
    // A name the user can save under at once, also where the server gave
    // none (WebKit then suggests nothing, and the chooser would offer an
    // empty field and no Save).
    WebKitURIResponse* response = webkit_download_get_response(download);
    const char* type = response ? webkit_uri_response_get_mime_type(response) : nullptr;
    gtk_file_chooser_set_current_name(
        files, text::NameToSaveAs(suggested_name ? suggested_name : "", type ? type : "", messages::kUnnamedDownload)
                   .c_str());
    webkit_download_set_allow_overwrite(download, TRUE);  // the chooser has asked already
    g_signal_connect(chooser, "response", G_CALLBACK(Answered), g_object_ref(download));
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    if (parent) base::Attached<ShownDialog>::To(chooser, toolkit::DialogOfNativeChooser(parent));
  });
  // Answered later: the download waits for a destination or a cancel.
  return TRUE;
}

void DownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(DecideDestination), nullptr);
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
  toolkit::KeepFileChooserStateInMemory();
  g_signal_connect(context, "download-started", G_CALLBACK(DownloadStarted), nullptr);
}

void OfferUnshownResponses(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(DecidePolicy), nullptr);
}

}  // namespace tarvenna::engine::page
