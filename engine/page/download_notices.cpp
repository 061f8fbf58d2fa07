#include "engine/page/download_notices.h"

#include <algorithm>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/attached.h"
#include "base/failure.h"
#include "base/g_connection.h"
#include "base/g_ref.h"
#include "engine/page/messages.h"
#include "engine/page/page_host.h"
#include "engine/page/running_downloads.h"
#include "text/data_size.h"
#include "toolkit/over_page_notices.h"

namespace tarvenna::engine::page {
namespace {

using namespace std::chrono_literals;

constexpr auto kShownAfterTheEnd = 5s;
constexpr int kFromEdge = 8;  // pixels between the notices and the visible page's top

// A weak hold on a widget: on a view for the column of its page's
// notices, on a download for its line.
class WeakWidget {
 public:
  explicit WeakWidget(gpointer widget) { g_weak_ref_init(&widget_, widget); }
  ~WeakWidget() { g_weak_ref_clear(&widget_); }
  WeakWidget(const WeakWidget&) = delete;
  WeakWidget& operator=(const WeakWidget&) = delete;
  // A reference to it, or null once it has gone.
  base::GRef<GtkWidget> Get() {
    return base::GRef<GtkWidget>::Adopt(static_cast<GtkWidget*>(g_weak_ref_get(&widget_)));
  }
  void Set(gpointer widget) { g_weak_ref_set(&widget_, widget); }

 private:
  GWeakRef widget_;
};

struct Column : WeakWidget {
  using WeakWidget::WeakWidget;
};

// A download's line, kept on the line itself while the page holds it.
struct Line {
  explicit Line(const toolkit::NoticeLine& widgets) : widgets(widgets) {}
  toolkit::NoticeLine widgets;
  base::MainLoopCallback going;  // after the end
};

struct LineOf : WeakWidget {
  using WeakWidget::WeakWidget;
};

// At the top of what the user sees of the page, in the middle, out of
// the way of the address of a link shown at the bottom.
gboolean Place(GtkOverlay* page, GtkWidget* child, GdkRectangle* place, gpointer column) {
  if (child != column) return FALSE;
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

void Cancel(GtkButton*, gpointer download) {
  base::FromC([&] { webkit_download_cancel(WEBKIT_DOWNLOAD(download)); });
}

// The download's line, made when it first has something to say.
Line* LineFor(WebKitDownload* download) {
  if (LineOf* held = base::Attached<LineOf>::Find(download))
    if (base::GRef<GtkWidget> line = held->Get()) return base::Attached<Line>::Find(line.get());
  Column* column = base::Attached<Column>::Find(webkit_download_get_web_view(download));
  base::GRef<GtkWidget> notices = column ? column->Get() : nullptr;
  // A download of no page shown, or of one gone.
  if (!notices || gtk_widget_in_destruction(notices.get())) return nullptr;
  const toolkit::NoticeLine widgets =
      toolkit::AddNoticeLine(GTK_BOX(notices.get()), "tarvenna-download-notice", messages::kStopDownload);
  // Its handler goes with the download.
  g_signal_connect_object(widgets.button, "clicked", G_CALLBACK(Cancel), download, G_CONNECT_DEFAULT);
  base::Attached<LineOf>::To(download, widgets.line).Set(widgets.line);
  return &base::Attached<Line>::To(widgets.line, widgets);
}

void SetText(GtkLabel* label, const std::string& text) {
  // Said anew for each piece of data that comes, it is only laid out anew
  // when it reads otherwise.
  if (text != gtk_label_get_text(label)) gtk_label_set_text(label, text.c_str());
}

void ShowRunning(Line& line, WebKitDownload* download) {
  std::string arrived = text::ShownSize(webkit_download_get_received_data_length(download));
  if (const std::uint64_t total = DeclaredLength(download))
    arrived += messages::kOfTotal + text::ShownSize(total);
  SetText(line.widgets.text, messages::kDownloading + NameOf(download));
  SetText(line.widgets.detail, arrived);
  gtk_widget_show(GTK_WIDGET(line.widgets.detail));
  gtk_widget_show(GTK_WIDGET(line.widgets.button));
}

void ShowEnd(Line& line, WebKitDownload* download, bool saved) {
  SetText(line.widgets.text, (saved ? messages::kDownloaded : messages::kDownloadFailed) + NameOf(download));
  gtk_widget_hide(GTK_WIDGET(line.widgets.detail));
  gtk_widget_hide(GTK_WIDGET(line.widgets.button));
  GtkWidget* widget = line.widgets.line;
  line.going.After(kShownAfterTheEnd, [widget] {
    gtk_widget_destroy(widget);
    return false;
  });
}

}  // namespace

void ShowDownloadNotices(PageHost& host) {
  GtkOverlay* page = host.Overlay();
  GtkWidget* notices = GTK_WIDGET(toolkit::AddNoticesOverPage(page, "tarvenna-download-notices"));
  g_signal_connect_object(page, "get-child-position", G_CALLBACK(Place), notices, G_CONNECT_DEFAULT);
  // The view's downloads find their page's notices here.
  base::Attached<Column>::To(host.View(), notices).Set(notices);
}

void NoticeDownload(WebKitDownload* download, DownloadStage stage) {
  if (stage == DownloadStage::kCancelled) {
    if (LineOf* held = base::Attached<LineOf>::Find(download))
      if (base::GRef<GtkWidget> line = held->Get()) gtk_widget_destroy(line.get());
    return;
  }
  Line* line = LineFor(download);
  if (!line) return;
  if (stage == DownloadStage::kRunning) ShowRunning(*line, download);
  else ShowEnd(*line, download, stage == DownloadStage::kSaved);
}

}  // namespace tarvenna::engine::page
