#include "engine/page/user_gestures.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/attached.h"

namespace tarvenna::engine::page {
namespace {

UserGesture* Of(gpointer view) { return base::Attached<UserGesture>::Find(view); }

// The view sees the press before WebKit hands it to the page, so the page
// acts on it after it has been counted.
gboolean Pressed(GtkWidget* view, GdkEvent*, gpointer) {
  UserGesture* last = Of(view);
  ++last->serial;
  last->time = g_get_monotonic_time();
  return FALSE;
}

}  // namespace

void WatchUserGestures(WebKitWebView* view) {
  if (Of(view)) return;
  base::Attached<UserGesture>::To(view);
  g_signal_connect(view, "button-press-event", G_CALLBACK(Pressed), nullptr);
  g_signal_connect(view, "key-press-event", G_CALLBACK(Pressed), nullptr);
}

UserGesture LastUserGesture(WebKitWebView* view) {
  const UserGesture* last = Of(view);
  return last ? *last : UserGesture{};
}

}  // namespace tarvenna::engine::page
