#include "engine/page/user_gestures.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/attached.h"

namespace tarvenna::engine::page {
namespace {

struct Gestures {
  explicit Gestures(GestureClock clock) : clock(std::move(clock)) {}
  GestureClock clock;
  UserGesture last;
};

Gestures* Of(gpointer view) { return base::Attached<Gestures>::Find(view); }

// The view sees the press before WebKit hands it to the page, so the page
// acts on it after it has been counted.
gboolean Pressed(GtkWidget* view, GdkEvent*, gpointer) {
  Gestures* gestures = Of(view);
  ++gestures->last.serial;
  gestures->last.time = gestures->clock();
  return FALSE;
}

}  // namespace

void WatchUserGestures(WebKitWebView* view, GestureClock clock) {
  if (Of(view)) return;
  base::Attached<Gestures>::To(view, std::move(clock));
  g_signal_connect(view, "button-press-event", G_CALLBACK(Pressed), nullptr);
  g_signal_connect(view, "key-press-event", G_CALLBACK(Pressed), nullptr);
}

UserGesture LastUserGesture(WebKitWebView* view) {
  const Gestures* gestures = Of(view);
  return gestures ? gestures->last : UserGesture{};
}

std::int64_t GestureClockNow(WebKitWebView* view) {
  const Gestures* gestures = Of(view);
  return gestures ? gestures->clock() : g_get_monotonic_time();
}

}  // namespace tarvenna::engine::page
