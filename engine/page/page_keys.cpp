#include "engine/page/page_keys.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>

#include "base/failure.h"
#include "base/attached.h"
#include "engine/page/page_host.h"
#include "engine/page/page_zoom.h"
#include "engine/page/print_requests.h"

namespace tarvenna::engine::page {
namespace {

enum class Act { kNone, kRefresh, kBack, kForward, kStop, kPrint, kZoomIn, kZoomOut, kZoomReset };

// What a key means, by its symbol and the modifiers held with it (Shift
// aside where the symbol needs it: plus is Shift+= on most keyboards).
Act ActOf(const GdkEventKey& event) {
  const guint held = event.state & gtk_accelerator_get_default_mod_mask();
  const bool alone = held == 0;
  const bool ctrl = held == GDK_CONTROL_MASK;
  const bool alt = held == GDK_MOD1_MASK;
  const bool ctrl_shifted = (held & ~GDK_SHIFT_MASK) == GDK_CONTROL_MASK;
  switch (gdk_keyval_to_lower(event.keyval)) {
    case GDK_KEY_F5: return alone ? Act::kRefresh : Act::kNone;
    case GDK_KEY_r: return ctrl ? Act::kRefresh : Act::kNone;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left: return alt ? Act::kBack : Act::kNone;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: return alt ? Act::kForward : Act::kNone;
    case GDK_KEY_Escape: return alone ? Act::kStop : Act::kNone;
    case GDK_KEY_p: return ctrl ? Act::kPrint : Act::kNone;
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add: return ctrl_shifted ? Act::kZoomIn : Act::kNone;
    case GDK_KEY_minus:
    case GDK_KEY_KP_Subtract: return ctrl_shifted ? Act::kZoomOut : Act::kNone;
    case GDK_KEY_0:
    case GDK_KEY_KP_0: return ctrl ? Act::kZoomReset : Act::kNone;
    default: return Act::kNone;
  }
}

bool Acts(Act act, WebKitWebView* view, PageHost& host) {
  // Esc stops a load; otherwise it is anyone's.
  if (act == Act::kNone || (act == Act::kStop && !webkit_web_view_is_loading(view))) return false;
  base::FromC([&] {
    switch (act) {
      case Act::kRefresh: host.Reload(); break;
      case Act::kBack: host.Back(); break;
      case Act::kForward: host.Forward(); break;
      case Act::kStop: host.StopLoading(); break;
      case Act::kPrint: AskToPrint(view); break;
      case Act::kZoomIn: ZoomPages(view, Zoom::kIn); break;
      case Act::kZoomOut: ZoomPages(view, Zoom::kOut); break;
      case Act::kZoomReset: ZoomPages(view, Zoom::kReset); break;
      case Act::kNone: break;
    }
  });
  return true;
}

// Back and forward are the browser's before the page's: WebKit scrolls
// with Alt and an arrow, or says it did even where nothing can scroll, and
// never hands those keys back.
gboolean KeyPressedFirst(GtkWidget* widget, GdkEventKey* event, gpointer host) {
  const Act act = ActOf(*event);
  if (act != Act::kBack && act != Act::kForward) return FALSE;
  return Acts(act, WEBKIT_WEB_VIEW(widget), *static_cast<PageHost*>(host));
}

// Only keys the page has not handled come here: WebKit gives those back,
// and the view's own handler lets them on.
gboolean KeyPressed(GtkWidget* widget, GdkEventKey* event, gpointer host) {
  return Acts(ActOf(*event), WEBKIT_WEB_VIEW(widget), *static_cast<PageHost*>(host));
}

constexpr guint kBackButton = 8;
constexpr guint kForwardButton = 9;

// The back and forward buttons go on their press, once: the double and
// triple presses GTK adds, and the releases, are theirs too and reach
// neither WebKit nor the page.
gboolean ButtonPressed(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->button != kBackButton && event->button != kForwardButton) return FALSE;
  if (event->type != GDK_BUTTON_PRESS) return TRUE;
  base::FromC([&] {
    auto& host = *static_cast<PageHost*>(data);
    if (event->button == kBackButton) host.Back();
    else host.Forward();
  });
  return TRUE;
}

gboolean ButtonReleased(GtkWidget*, GdkEventButton* event, gpointer) {
  return event->button == kBackButton || event->button == kForwardButton;
}

// A wheel with fine steps (a touchpad, a smooth mouse) tells fractions of
// a notch; each whole notch is one step of zoom. What is left of a notch
// belongs to its gesture, and goes when the gesture ends: when the
// touchpad says so, when half a second passes without a turn (a wheel
// never says so; other browsers end a wheel's gesture after such a
// pause), or when the wheel turns without Ctrl.
constexpr guint32 kGesturePauseMs = 500;

struct WheelNotches {
  double notches = 0.0;
  guint32 last_turn = 0;  // the time of the last turn counted
};

// Ctrl with the wheel turned sideways is the page's: it may scroll across.
gboolean Scrolled(GtkWidget* widget, GdkEventScroll* event, gpointer) {
  auto* view = WEBKIT_WEB_VIEW(widget);
  WheelNotches& wheel = base::Attached<WheelNotches>::To(view);
  const bool smooth = event->direction == GDK_SCROLL_SMOOTH;
  if (smooth && (gdk_event_is_scroll_stop_event(reinterpret_cast<GdkEvent*>(event)) ||
                 event->time - wheel.last_turn > kGesturePauseMs))
    wheel.notches = 0.0;
  const guint held = event->state & gtk_accelerator_get_default_mod_mask();
  if (held != GDK_CONTROL_MASK) {
    wheel.notches = 0.0;
    return FALSE;
  }
  switch (event->direction) {
    case GDK_SCROLL_UP: ZoomPages(view, Zoom::kIn); return TRUE;
    case GDK_SCROLL_DOWN: ZoomPages(view, Zoom::kOut); return TRUE;
    case GDK_SCROLL_SMOOTH:
      if (std::abs(event->delta_x) > std::abs(event->delta_y)) return FALSE;
      wheel.last_turn = event->time;
      wheel.notches += event->delta_y;
      for (; wheel.notches <= -1.0; wheel.notches += 1.0) ZoomPages(view, Zoom::kIn);
      for (; wheel.notches >= 1.0; wheel.notches -= 1.0) ZoomPages(view, Zoom::kOut);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// Before the handlers of the page's gestures: a back or forward button the
// page never sees is no gesture of its.
void ActOnBrowserKeys(PageHost& host) {
  WebKitWebView* view = host.View();
  g_signal_connect(view, "key-press-event", G_CALLBACK(KeyPressedFirst), &host);
  g_signal_connect_after(view, "key-press-event", G_CALLBACK(KeyPressed), &host);
  g_signal_connect(view, "button-press-event", G_CALLBACK(ButtonPressed), &host);
  g_signal_connect(view, "button-release-event", G_CALLBACK(ButtonReleased), &host);
  g_signal_connect(view, "scroll-event", G_CALLBACK(Scrolled), nullptr);
}

}  // namespace tarvenna::engine::page
