#include "engine/page/fullscreen_notice.h"

#include <initializer_list>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/attached.h"
#include "base/signal.h"
#include "engine/page/messages.h"
#include "engine/page/page_host.h"
#include "toolkit/own_window.h"
#include "toolkit/simplified_chinese.h"
#include "toolkit/style_sheet.h"

namespace tarvenna::engine::page {
namespace {

constexpr guint kShownSeconds = 4;
constexpr int kBelowTop = 24;  // pixels between the page's top and the notice

constexpr const char* kSheet = R"css(
.tarvenna-fullscreen-notice { background-color: #303030; }
.tarvenna-fullscreen-notice label { color: #ffffff; padding: 14px 28px; font-size: 120%; }
)css";

struct Notice {
  bool asked = false;          // the page has asked for the screen
  GtkWidget* window = nullptr;  // the notice, while it is up
  guint timeout = 0;
  base::ScopedConnection told;  // of the window's full screen, while the view is there
};

Notice& Of(gpointer view) { return base::Attached<Notice>::To(view); }

void Hide(gpointer view) {
  Notice& notice = Of(view);
  if (notice.timeout) g_source_remove(notice.timeout);
  notice.timeout = 0;
  if (notice.window) gtk_widget_destroy(notice.window);
  notice.window = nullptr;
}

const toolkit::StyleSheet& Sheet() {
  static const toolkit::StyleSheet sheet(kSheet);
  return sheet;
}

// Over the middle of the page's top edge. The window covers its monitor by
// now, though its page may not have been laid out anew yet: the page's
// place below the tool bar stays the same.
void Place(GtkWidget* view, GtkWidget* window, GtkWindow* parent) {
  GtkWidget* top = GTK_WIDGET(parent);
  int page_x = 0, page_y = 0;
  gtk_widget_translate_coordinates(view, top, 0, 0, &page_x, &page_y);
  GdkRectangle screen;
  gdk_monitor_get_geometry(gdk_display_get_monitor_at_window(gtk_widget_get_display(top), gtk_widget_get_window(top)),
                           &screen);
  GtkRequisition size;
  gtk_widget_get_preferred_size(window, nullptr, &size);
  gtk_window_move(GTK_WINDOW(window), screen.x + (screen.width - size.width) / 2, screen.y + page_y + kBelowTop);
}

void Show(GtkWidget* view, GtkWindow* parent) {
  Hide(view);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
  GtkWidget* label = gtk_label_new(messages::kHowToLeaveFullscreen);
  toolkit::MarkSimplifiedChinese(GTK_LABEL(label));
  gtk_container_add(GTK_CONTAINER(window), label);
  for (GtkWidget* widget : {window, label}) Sheet().ApplyTo(widget);
  gtk_style_context_add_class(gtk_widget_get_style_context(window), "tarvenna-fullscreen-notice");
  gtk_window_set_transient_for(GTK_WINDOW(window), parent);
  gtk_widget_show_all(label);
  Place(view, window, parent);
  // Clicks go through the notice to the page below.
  toolkit::PassInputThrough(window);
  gtk_widget_show(window);
  Notice& notice = Of(view);
  notice.window = window;
  notice.timeout = g_timeout_add_seconds(kShownSeconds, [](gpointer page) -> gboolean {
    Of(page).timeout = 0;
    Hide(page);
    return G_SOURCE_REMOVE;
  }, view);
}

// The notice comes once the window manager has given the window the whole
// screen: a window put on top of everything before then would end up below
// the window.
void WindowState(PageHost& host, bool fullscreen) {
  WebKitWebView* view = host.View();
  Notice& notice = Of(view);
  if (fullscreen) {
    if (notice.asked && host.DialogParent()) Show(GTK_WIDGET(view), host.DialogParent());
    notice.asked = false;
  } else {
    Hide(view);
  }
}

gboolean EnterFullscreen(WebKitWebView* view, gpointer) {
  Of(view).asked = true;
  return FALSE;  // WebKit gives the page the screen
}

gboolean LeaveFullscreen(WebKitWebView* view, gpointer) {
  Of(view).asked = false;
  Hide(view);
  return FALSE;
}

void ViewGone(GtkWidget* view, gpointer) { Hide(view); }

}  // namespace

void NoticeHowToLeaveFullscreen(PageHost& host) {
  WebKitWebView* view = host.View();
  Of(view).told = host.FullscreenChanged.Connect([&host](bool fullscreen) { WindowState(host, fullscreen); });
  g_signal_connect(view, "enter-fullscreen", G_CALLBACK(EnterFullscreen), nullptr);
  g_signal_connect(view, "leave-fullscreen", G_CALLBACK(LeaveFullscreen), nullptr);
  g_signal_connect(view, "destroy", G_CALLBACK(ViewGone), nullptr);
}

}  // namespace tarvenna::engine::page
