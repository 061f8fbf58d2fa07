/*
 * Reads download notices out of the live widget tree, answers the save chooser through GTK, and
 * listens to WebKit's download signals. The widget side and the signal side share no state, so a
 * test can check what the user sees against what the engine reports. Both depend on the main loop
 * running, since notices, chooser and signals change only as it turns.
 */
#include "tests/support/downloads.h"

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include "tests/support/browsing.h"
#include "tests/support/file_chooser.h"
#include "tests/support/main_loop.h"

namespace tarvenna::testing {

namespace fs = std::filesystem;

namespace {

std::vector<GtkWidget*> Children(GtkWidget* container) {
  std::vector<GtkWidget*> found;
  GList* children = gtk_container_get_children(GTK_CONTAINER(container));
  for (GList* c = children; c; c = c->next) found.push_back(GTK_WIDGET(c->data));
  g_list_free(children);
  return found;
}

}  // namespace

std::vector<DownloadNotice> DownloadNotices(window::BrowserWindow& window) {
  std::vector<DownloadNotice> notices;
  GtkWidget* column = OverPage(window, "tarvenna-download-notices");
  // A mapped widget is not enough: its GDK window can still be hidden, so both are checked before
  // any line counts as on screen.
  GdkWindow* own = column && gtk_widget_get_mapped(column) ? gtk_widget_get_window(column) : nullptr;
  if (!own || !gdk_window_is_visible(own)) return notices;
  for (GtkWidget* line : Children(column)) {
    if (!gtk_widget_get_mapped(line)) continue;
    DownloadNotice notice{line, "", "", nullptr};
    std::vector<GtkWidget*> labels;
    for (GtkWidget* part : Children(line)) {
      if (!gtk_widget_get_mapped(part)) continue;
      if (GTK_IS_BUTTON(part)) notice.stop = part;
      else if (GTK_IS_LABEL(part)) labels.push_back(part);
    }
    // Labels are told apart by position among the mapped ones: the first is the text, the second
    // the detail. A hidden detail label leaves the detail empty.
    if (!labels.empty()) notice.text = gtk_label_get_text(GTK_LABEL(labels[0]));
    if (labels.size() > 1) notice.detail = gtk_label_get_text(GTK_LABEL(labels[1]));
    notices.push_back(notice);
  }
  return notices;
}

std::string NoticeText(window::BrowserWindow& window) {
  std::string text;
  for (const DownloadNotice& notice : DownloadNotices(window)) {
    // Two notices "a" and "b" with detail "1 MB" give "a | b 1 MB".
    if (!text.empty()) text += " | ";
    text += notice.text;
    if (!notice.detail.empty()) text += " " + notice.detail;
  }
  return text;
}

// A failed ASSERT returns from this function only, so the caller goes on unless it checks for
// fatal failures itself. Returning normally means the chooser has closed, not that the download
// has finished.
void SaveAs(const fs::path& dir, const std::string& name) {
  ASSERT_TRUE(RunUntil([] { return OpenChooser() != nullptr; })) << "no file chooser was shown";
  GtkWidget* chooser = OpenChooser();
  ASSERT_TRUE(RunUntil([&] { return HasReadItsFolder(chooser); }));
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), dir.c_str());
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), name.c_str());
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(RunUntil([] { return OpenChooser() == nullptr; }));
}

// A missing folder gives an empty list, because the error code turns the iterator into the end.
std::vector<fs::path> FilesUnder(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, error);
       it != fs::recursive_directory_iterator(); it.increment(error))
    if (it->is_regular_file()) files.push_back(it->path());
  return files;
}

// The process id keeps test processes running at once out of each other's folders; leftovers under
// the same name are removed first.
TempFolder::TempFolder(const std::string& name)
    : path_(fs::temp_directory_path() / ("tarvenna-" + name + "-" + std::to_string(getpid()))) {
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TempFolder::~TempFolder() {
  // With an error code the removal does not throw, which a destructor must not do.
  std::error_code error;
  fs::remove_all(path_, error);
}

DownloadRecorder::DownloadRecorder(WebKitWebContext* context) : context_(context) {
  g_signal_connect(context_, "download-started", G_CALLBACK(Started), this);
}

// Handlers go before the records they point to: a signal arriving after the delete would write to
// freed memory. The context is not referenced here, so it must outlive the recorder.
DownloadRecorder::~DownloadRecorder() {
  g_signal_handlers_disconnect_by_data(context_, this);
  for (Download* d : all_) {
    g_signal_handlers_disconnect_by_data(d->download, d);
    g_object_unref(d->download);
    delete d;
  }
}

void DownloadRecorder::Started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  // The reference keeps the download valid for tests that look at it after WebKit has let go of
  // it.
  auto* d = new Download{WEBKIT_DOWNLOAD(g_object_ref(download))};
  static_cast<DownloadRecorder*>(self)->all_.push_back(d);
  g_signal_connect(download, "received-data", G_CALLBACK(+[](WebKitDownload* w, guint64, gpointer data) {
                     static_cast<Download*>(data)->received = webkit_download_get_received_data_length(w);
                   }),
                   d);
  g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError* error, gpointer data) {
                     auto* recorded = static_cast<Download*>(data);
                     recorded->failed = true;
                     recorded->cancelled =
                         g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
                   }),
                   d);
  // WebKit emits this after "failed" too, so finished alone does not mean success; check failed as
  // well.
  g_signal_connect(download, "finished",
                   G_CALLBACK(+[](WebKitDownload*, gpointer data) { static_cast<Download*>(data)->finished = true; }),
                   d);
}

// Nothing disconnects these handlers, so count must stay valid for as long as the context or its
// downloads can emit signals.
void CountCancelledDownloads(WebKitWebContext* context, int* count) {
  g_signal_connect(context, "download-started", G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer n) {
                     g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError* error, gpointer n) {
                                        if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR,
                                                            WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER))
                                          ++*static_cast<int*>(n);
                                      }),
                                      n);
                   }),
                   count);
}

}  // namespace tarvenna::testing
