#include "engine/page/link_targets.h"

#include <algorithm>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/failure.h"
#include "toolkit/over_page_label.h"
#include "text/shown_text.h"
#include "engine/page/page_host.h"

namespace tarvenna::engine::page {
namespace {

// Down in the corner, as wide as the address up to half of what the user
// sees of the page, and never under the progress bar.
gboolean Place(GtkOverlay* page, GtkWidget* child, GdkRectangle* place, gpointer label) {
  if (child != label) return FALSE;
  PageHost* host = PageHost::Of(page);
  if (!host) return FALSE;
  const toolkit::VisiblePart& visible = host->Visible();
  const toolkit::Rect part = visible.seen;
  int minimum = 0, natural = 0, height = 0, unused = 0;
  gtk_widget_get_preferred_height(child, &unused, &height);
  gtk_widget_get_preferred_width(child, &minimum, &natural);
  const int room = std::min(visible.ClearWidthAtBottomLeft(height), part.width / 2);
  place->width = std::min(natural, std::max(room, minimum));
  place->height = height;
  place->x = part.x;
  place->y = part.y + part.height - height;
  return TRUE;
}

void Hide(GtkWidget* label) { gtk_widget_hide(label); }

void TargetChanged(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer data) {
  base::FromC([&] {
    auto* label = static_cast<GtkWidget*>(data);
    const char* uri = webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
    if (!uri || !*uri) return Hide(label);
    const std::string shown = text::ShownSafely(uri);
    // The pointer moving within one link says the same again.
    if (gtk_widget_get_visible(label) && shown == gtk_label_get_text(GTK_LABEL(label))) return;
    gtk_label_set_text(GTK_LABEL(label), shown.c_str());
    gtk_widget_show(label);
  });
}

// A new page has none of the old one's links.
void LoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer label) {
  if (event == WEBKIT_LOAD_COMMITTED) Hide(static_cast<GtkWidget*>(label));
}

}  // namespace

void ShowLinkTargets(PageHost& host) {
  WebKitWebView* view = host.View();
  GtkOverlay* page = host.Overlay();
  GtkWidget* label = GTK_WIDGET(toolkit::AddLabelOverPage(page, "tarvenna-link-target"));
  // Each tied to the label, which goes with the page.
  g_signal_connect_object(page, "get-child-position", G_CALLBACK(Place), label, G_CONNECT_DEFAULT);
  g_signal_connect_object(view, "mouse-target-changed", G_CALLBACK(TargetChanged), label, G_CONNECT_DEFAULT);
  g_signal_connect_object(view, "load-changed", G_CALLBACK(LoadChanged), label, G_CONNECT_DEFAULT);
}

}  // namespace tarvenna::engine::page
