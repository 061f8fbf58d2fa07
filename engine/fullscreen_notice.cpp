#include "engine/fullscreen_notice.h"

#include <initializer_list>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "engine/messages.h"
#include "engine/style_sheet.h"
#include "toolkit/simplified_chinese.h"

namespace tarvenna::engine {
namespace {

constexpr const char* kKey = "tarvenna-fullscreen-notice";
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
  GtkWidget* watched = nullptr;  // the window whose state tells
};

Notice& Of(gpointer view) { return *static_cast<Notice*>(g_object_get_data(G_OBJECT(view), kKey)); }

void Hide(gpointer view) {
  Notice& notice = Of(view);
  if (notice.timeout) g_source_remove(notice.timeout);
  notice.timeout = 0;
  if (notice.window) gtk_widget_destroy(notice.window);
  notice.window = nullptr;
}

const StyleSheet& Sheet() {
  static const StyleSheet sheet(kSheet);
  return sheet;
}

// Over the middle of the page's top edge. The window covers its monitor by
// now, though its page may not have been laid out anew yet: the page's
// place below the tool bar stays the same.
void Place(GtkWidget* view, GtkWidget* window) {
  GtkWidget* top = gtk_widget_get_toplevel(view);
  int page_x = 0, page_y = 0;
  gtk_widget_translate_coordinates(view, top, 0, 0, &page_x, &page_y);
  GdkRectangle screen;
  gdk_monitor_get_geometry(gdk_display_get_monitor_at_window(gtk_widget_get_display(top), gtk_widget_get_window(top)),
                           &screen);
  GtkRequisition size;
  gtk_widget_get_preferred_size(window, nullptr, &size);
  gtk_window_move(GTK_WINDOW(window), screen.x + (screen.width - size.width) / 2, screen.y + page_y + kBelowTop);
}

void Show(GtkWidget* view) {
  Hide(view);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
  GtkWidget* label = gtk_label_new(messages::kHowToLeaveFullscreen);
  toolkit::MarkSimplifiedChinese(GTK_LABEL(label));
  gtk_container_add(GTK_CONTAINER(window), label);
  for (GtkWidget* widget : {window, label}) Sheet().ApplyTo(widget);
  gtk_style_context_add_class(gtk_widget_get_style_context(window), "tarvenna-fullscreen-notice");
  gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(gtk_widget_get_toplevel(view)));
  gtk_widget_show_all(label);
  Place(view, window);
  gtk_widget_show(window);
  // Clicks go through the notice to the page below.
  cairo_region_t* nothing = cairo_region_create();
  gtk_widget_input_shape_combine_region(window, nothing);
  cairo_region_destroy(nothing);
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
gboolean WindowState(GtkWidget*, GdkEventWindowState* event, gpointer view) {
  if (!(event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN)) return FALSE;
  Notice& notice = Of(view);
  if (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) {
    if (notice.asked) Show(GTK_WIDGET(view));
    notice.asked = false;
  } else {
    Hide(view);
  }
  return FALSE;
}

gboolean EnterFullscreen(WebKitWebView* view, gpointer) {
  Notice& notice = Of(view);
  notice.asked = true;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (top != notice.watched && GTK_IS_WINDOW(top)) {
    notice.watched = top;
    // Tied to the view: it goes when the view goes.
    g_signal_connect_object(top, "window-state-event", G_CALLBACK(WindowState), view, G_CONNECT_DEFAULT);
  }
  return FALSE;  // WebKit gives the page the screen
}

gboolean LeaveFullscreen(WebKitWebView* view, gpointer) {
  Of(view).asked = false;
  Hide(view);
  return FALSE;
}

void ViewGone(GtkWidget* view, gpointer) { Hide(view); }

}  // namespace

void NoticeHowToLeaveFullscreen(WebKitWebView* view) {
  g_object_set_data_full(G_OBJECT(view), kKey, new Notice, [](gpointer data) { delete static_cast<Notice*>(data); });
  g_signal_connect(view, "enter-fullscreen", G_CALLBACK(EnterFullscreen), nullptr);
  g_signal_connect(view, "leave-fullscreen", G_CALLBACK(LeaveFullscreen), nullptr);
  g_signal_connect(view, "destroy", G_CALLBACK(ViewGone), nullptr);
}

}  // namespace tarvenna::engine
