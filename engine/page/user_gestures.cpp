#include "engine/page/user_gestures.h"

#include <set>
#include <utility>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/attached.h"

namespace tarvenna::engine::page {
namespace {

// As long as browsers let a page act on a click (its "transient
// activation").
constexpr std::int64_t kLifetimeUs = 5 * G_USEC_PER_SEC;

struct Gestures {
  explicit Gestures(GestureClock clock) : clock(std::move(clock)) {}
  GestureClock clock;
  bool pending = false;  // a gesture came and is not used up
  std::int64_t time = 0;  // when it came
  // The keys held down on the view. GTK 3 tells a held key's repeats as
  // presses without releases in between, and does not mark them.
  std::set<guint16> held;
};

Gestures* Of(gpointer view) { return base::Attached<Gestures>::Find(view); }

void Came(Gestures& gestures) {
  gestures.pending = true;
  gestures.time = gestures.clock();
}

// The view sees the press before WebKit hands it to the page, so the page
// acts on it after it has been counted. GTK adds a double and a triple
// press to the second and third presses of a quick series: those are no
// clicks of their own.
gboolean ButtonPressed(GtkWidget* view, GdkEventButton* event, gpointer) {
  if (event->type == GDK_BUTTON_PRESS) Came(*Of(view));
  return FALSE;
}

// A click is its press and its release: the page acts on it once the
// button is let go, which may be a while after the press. A gesture the
// press has used up stays used up.
gboolean ButtonReleased(GtkWidget* view, GdkEventButton*, gpointer) {
  Gestures& gestures = *Of(view);
  if (gestures.pending) gestures.time = gestures.clock();
  return FALSE;
}

gboolean KeyPressed(GtkWidget* view, GdkEventKey* event, gpointer) {
  Gestures& gestures = *Of(view);
  const bool repeat = !gestures.held.insert(event->hardware_keycode).second;
  if (!repeat && !event->is_modifier) Came(gestures);
  return FALSE;
}

gboolean KeyReleased(GtkWidget* view, GdkEventKey* event, gpointer) {
  Of(view)->held.erase(event->hardware_keycode);
  return FALSE;
}

// A key let go while the page did not have the keyboard is never told to
// it: the page's next press of that key is a new one.
gboolean FocusLeft(GtkWidget* view, GdkEvent*, gpointer) {
  Of(view)->held.clear();
  return FALSE;
}

}  // namespace

void WatchUserGestures(WebKitWebView* view, GestureClock clock) {
  if (Of(view)) return;
  base::Attached<Gestures>::To(view, std::move(clock));
  g_signal_connect(view, "button-press-event", G_CALLBACK(ButtonPressed), nullptr);
  g_signal_connect(view, "button-release-event", G_CALLBACK(ButtonReleased), nullptr);
  g_signal_connect(view, "key-press-event", G_CALLBACK(KeyPressed), nullptr);
  g_signal_connect(view, "key-release-event", G_CALLBACK(KeyReleased), nullptr);
  g_signal_connect(view, "focus-out-event", G_CALLBACK(FocusLeft), nullptr);
}

bool TakeUserGesture(WebKitWebView* view) {
  Gestures* gestures = Of(view);
  if (!gestures || !gestures->pending) return false;
  gestures->pending = false;
  return gestures->clock() - gestures->time <= kLifetimeUs;
}

void UseUpUserGesture(WebKitWebView* view) {
  if (Gestures* gestures = Of(view)) gestures->pending = false;
}

}  // namespace tarvenna::engine::page
