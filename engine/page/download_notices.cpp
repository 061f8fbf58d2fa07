#include "engine/page/download_notices.h"

#include <algorithm>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/failure.h"
#include "engine/page/messages.h"
#include "toolkit/over_page_label.h"
#include "text/shown_text.h"
#include "engine/page/page_host.h"

namespace tarvenna::engine::page {
namespace {

constexpr const char* kNoticeKey = "tarvenna-download-notice";
constexpr const char* kEndKey = "tarvenna-download-end";
constexpr guint kShownSeconds = 5;
constexpr int kFromEdge = 8;  // pixels between the notice and the visible page's top

// A page's notice, while the page is there.
struct Notice {
  GtkWidget* label;
  guint timeout = 0;
};

// Where a download tells how it ended.
struct End {
  GWeakRef notice_label;  // of the page that started it
  bool quiet = false;     // cancelled
  bool failed = false;
};

// At the top of what the user sees of the page, in the middle, out of
// the way of the address of a link shown at the bottom.
gboolean Place(GtkOverlay* page, GtkWidget* child, GdkRectangle* place, gpointer label) {
  if (child != label) return FALSE;
  PageHost* host = PageHost::Of(page);
  if (!host) return FALSE;
  const toolkit::Rect part = host->Visible().seen;
  int minimum = 0, natural = 0, unused = 0;
  gtk_widget_get_preferred_height(child, &unused, &place->height);
  gtk_widget_get_preferred_width(child, &minimum, &natural);
  place->width = std::min(natural, std::max(part.width - 2 * kFromEdge, minimum));
  place->x = part.x + std::max(0, (part.width - place->width) / 2);
  place->y = part.y + kFromEdge;
  return TRUE;
}

void Show(GtkWidget* label, const std::string& text) {
  auto* notice = static_cast<Notice*>(g_object_get_data(G_OBJECT(label), kNoticeKey));
  if (notice->timeout) g_source_remove(notice->timeout);
  gtk_label_set_text(GTK_LABEL(label), text.c_str());
  gtk_widget_show(label);
  notice->timeout = g_timeout_add_seconds(kShownSeconds, [](gpointer data) -> gboolean {
    auto* notice = static_cast<Notice*>(data);
    notice->timeout = 0;
    gtk_widget_hide(notice->label);
    return G_SOURCE_REMOVE;
  }, notice);
}

// The file's name as the user chose it, or as the server suggested it
// when the download failed before there was a choice.
std::string NameOf(WebKitDownload* download) {
  std::string name;
  if (const char* destination = webkit_download_get_destination(download)) {
    if (char* path = g_filename_from_uri(destination, nullptr, nullptr)) {
      char* shown = g_filename_display_basename(path);
      name = shown;
      g_free(shown);
      g_free(path);
    }
  }
  if (name.empty())
    if (WebKitURIResponse* response = webkit_download_get_response(download))
      if (const char* suggested = webkit_uri_response_get_suggested_filename(response)) name = suggested;
  return text::ShownSafely(name);
}

void Failed(WebKitDownload*, GError* error, gpointer data) {
  auto* end = static_cast<End*>(data);
  end->failed = true;
  end->quiet = g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
}

// WebKit says a download has finished after it has said it failed, too.
void Finished(WebKitDownload* download, gpointer data) {
  base::FromC([&] {
    auto* end = static_cast<End*>(data);
    if (end->quiet) return;
    auto* label = static_cast<GtkWidget*>(g_weak_ref_get(&end->notice_label));
    if (!label) return;  // its window has closed
    if (!gtk_widget_in_destruction(label))
      Show(label, std::string(end->failed ? messages::kDownloadFailed : messages::kDownloaded) + NameOf(download));
    g_object_unref(label);
  });
}

}  // namespace

void ShowDownloadNotices(PageHost& host) {
  WebKitWebView* view = host.View();
  GtkOverlay* page = host.Overlay();
  GtkWidget* label = GTK_WIDGET(toolkit::AddLabelOverPage(page, "tarvenna-download-notice"));
  g_object_set_data_full(G_OBJECT(label), kNoticeKey, new Notice{label}, [](gpointer data) {
    auto* notice = static_cast<Notice*>(data);
    if (notice->timeout) g_source_remove(notice->timeout);
    delete notice;
  });
  g_signal_connect_object(page, "get-child-position", G_CALLBACK(Place), label, G_CONNECT_DEFAULT);
  // The view finds its page's notice here.
  g_object_set_data(G_OBJECT(view), kNoticeKey, label);
  g_signal_connect_object(label, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer view) {
                            g_object_set_data(G_OBJECT(view), kNoticeKey, nullptr);
                          }),
                          view, G_CONNECT_DEFAULT);
}

void NoticeDownloadEnd(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  auto* label = view ? g_object_get_data(G_OBJECT(view), kNoticeKey) : nullptr;
  if (!label) return;  // a download of no page shown
  auto* end = new End;
  g_weak_ref_init(&end->notice_label, label);
  g_object_set_data_full(G_OBJECT(download), kEndKey, end, [](gpointer data) {
    auto* end = static_cast<End*>(data);
    g_weak_ref_clear(&end->notice_label);
    delete end;
  });
  g_signal_connect(download, "failed", G_CALLBACK(Failed), end);
  g_signal_connect(download, "finished", G_CALLBACK(Finished), end);
}

}  // namespace tarvenna::engine::page
