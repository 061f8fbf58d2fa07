#include "engine/page/download_notices.h"

#include <algorithm>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/attached.h"
#include "base/failure.h"
#include "engine/page/messages.h"
#include "toolkit/over_page_label.h"
#include "text/shown_text.h"
#include "engine/page/page_host.h"

namespace tarvenna::engine::page {
namespace {

constexpr guint kShownSeconds = 5;
constexpr int kFromEdge = 8;  // pixels between the notice and the visible page's top

// A page's notice, while the page is there: kept on its label.
struct Notice {
  explicit Notice(GtkWidget* label) : label(label) {}
  ~Notice() {
    if (timeout) g_source_remove(timeout);
  }
  GtkWidget* label;
  guint timeout = 0;
};

// A weak hold on a page's notice label: kept on the page's view, so its
// downloads find it, and on each download, as where it tells how it ended.
struct NoticeLabel {
  explicit NoticeLabel(gpointer label) { g_weak_ref_init(&label_, label); }
  ~NoticeLabel() { g_weak_ref_clear(&label_); }
  // A reference to the label, or null once it has gone.
  GtkWidget* Get() { return static_cast<GtkWidget*>(g_weak_ref_get(&label_)); }

 private:
  GWeakRef label_;
};

// How a download ended.
struct End {
  explicit End(gpointer label) : notice(label) {}
  NoticeLabel notice;  // of the page that started it
  bool quiet = false;  // cancelled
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
  Notice* notice = base::Attached<Notice>::Find(label);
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
    GtkWidget* label = end->notice.Get();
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
  base::Attached<Notice>::To(label, label);
  g_signal_connect_object(page, "get-child-position", G_CALLBACK(Place), label, G_CONNECT_DEFAULT);
  // The view finds its page's notice here.
  base::Attached<NoticeLabel>::To(view, label);
}

void NoticeDownloadEnd(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  NoticeLabel* notice = base::Attached<NoticeLabel>::Find(view);
  GtkWidget* label = notice ? notice->Get() : nullptr;
  if (!label) return;  // a download of no page shown, or of one gone
  End* end = &base::Attached<End>::To(download, label);
  g_object_unref(label);
  g_signal_connect(download, "failed", G_CALLBACK(Failed), end);
  g_signal_connect(download, "finished", G_CALLBACK(Finished), end);
}

}  // namespace tarvenna::engine::page
