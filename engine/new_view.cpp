#include "engine/new_view.h"

#include <webkit2/webkit2.h>

#include "base/failure.h"

namespace tarvenna::engine {
namespace {

// Tags the signal handlers that hold a page back.
char kHeldBack;

void ShowPage(GtkWidget* view) {
  if (!gtk_widget_get_no_show_all(view)) return;
  g_signal_handlers_disconnect_by_data(view, &kHeldBack);
  gtk_widget_set_no_show_all(view, FALSE);
  gtk_widget_show(view);
}

void ReadyToShow(WebKitWebView* view, gpointer) {
  base::FromC([&] { ShowPage(GTK_WIDGET(view)); });
}

// WebKit says a new window is ready before its page arrives; a page that
// arrives without that is shown all the same.
void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  base::FromC([&] { ShowPage(GTK_WIDGET(view)); });
}

// A web process that dies shows what is left of the page.
void Terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  base::FromC([&] { ShowPage(GTK_WIDGET(view)); });
}

// A new window's page stays out of sight until WebKit has set it up and
// says it is ready to show. Shown sooner, WebKit sized and painted it while
// setting it up, which held the requested page's load back by tens of
// milliseconds and at times stalled the window for half a second.
void HoldPageBack(GtkWidget* view) {
  gtk_widget_set_no_show_all(view, TRUE);
  g_signal_connect(view, "ready-to-show", G_CALLBACK(ReadyToShow), &kHeldBack);
  g_signal_connect(view, "load-changed", G_CALLBACK(LoadChanged), &kHeldBack);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(Terminated), &kHeldBack);
}

}  // namespace

WebKitWebView* NewView(WebKitWebContext* context, WebKitSettings* settings) {
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
}

// A related view shares the settings of the view it belongs to.
WebKitWebView* NewRelatedView(WebKitWebView* asking) {
  GtkWidget* view = webkit_web_view_new_with_related_view(asking);
  HoldPageBack(view);
  return WEBKIT_WEB_VIEW(view);
}

}  // namespace tarvenna::engine
