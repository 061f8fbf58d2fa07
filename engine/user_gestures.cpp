#include "engine/user_gestures.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace tarvenna::engine {
namespace {

constexpr const char* kKey = "tarvenna-user-gesture";

UserGesture* Of(gpointer view) { return static_cast<UserGesture*>(g_object_get_data(G_OBJECT(view), kKey)); }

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
  g_object_set_data_full(G_OBJECT(view), kKey, new UserGesture,
                         [](gpointer data) { delete static_cast<UserGesture*>(data); });
  g_signal_connect(view, "button-press-event", G_CALLBACK(Pressed), nullptr);
  g_signal_connect(view, "key-press-event", G_CALLBACK(Pressed), nullptr);
}

UserGesture LastUserGesture(WebKitWebView* view) {
  const UserGesture* last = Of(view);
  return last ? *last : UserGesture{};
}

}  // namespace tarvenna::engine
