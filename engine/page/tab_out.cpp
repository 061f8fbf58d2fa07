#include "engine/page/tab_out.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/attached.h"
#include "engine/page/page_host.h"

namespace tarvenna::engine::page {
namespace {

// The last key event the view was given, told apart by its time and key,
// and whether the focus has left the view since.
struct LastKey {
  guint32 time = 0;
  guint keyval = 0;
  bool focus_left = false;
};

LastKey& Of(GtkWidget* view) { return base::Attached<LastKey>::To(view); }

// A key the user has pressed since the one that left the page. WebKit's own
// move out of the page may come while that key, handed back, is still being
// handled (the web process's messages can be taken in then): that move is
// held all the same.
bool HandlingNewKey(const LastKey& last) {
  GdkEvent* current = gtk_get_current_event();
  const bool key = current && current->type == GDK_KEY_PRESS &&
                   (current->key.time != last.time || current->key.keyval != last.keyval);
  if (current) gdk_event_free(current);
  return key;
}

// The key comes back to the window after the page has given the focus away:
// the focus has moved once for it already. The view waits for the key it
// handed back (until then it would pass its next key to the window instead
// of the page), so it gets it, and the window does not.
bool WindowKeyPress(GtkWidget* view, GdkEventKey* event) {
  LastKey& last = Of(view);
  if (!last.focus_left || event->time != last.time || event->keyval != last.keyval) return false;
  if (gtk_widget_has_focus(view)) return false;
  last.focus_left = false;
  gtk_widget_event(view, reinterpret_cast<GdkEvent*>(event));
  return true;
}

// Every move of the focus in the window comes here first. The first one out
// of the view passes; WebKit's own move out of the page (which comes from the
// web process, not from a key) after the returned key has moved it is held.
bool WindowFocus(GtkWidget* view) {
  LastKey& last = Of(view);
  if (gtk_widget_has_focus(view)) {
    last.focus_left = true;
    return false;
  }
  if (last.focus_left && !HandlingNewKey(last)) {
    last.focus_left = false;
    return true;
  }
  return false;
}

gboolean ViewKeyPress(GtkWidget* view, GdkEventKey* event, gpointer) {
  LastKey& last = Of(view);
  // The key handed back comes here a second time while the view still has
  // the focus; that is the same key, not a new one.
  if (event->time != last.time || event->keyval != last.keyval) {
    last.time = event->time;
    last.keyval = event->keyval;
    last.focus_left = false;
  }
  return FALSE;
}

}  // namespace

void MoveFocusOnceOnTabOut(PageHost& host) {
  GtkWidget* view = GTK_WIDGET(host.View());
  host.take_key = [view](GdkEventKey* key) { return WindowKeyPress(view, key); };
  host.hold_focus_move = [view] { return WindowFocus(view); };
  g_signal_connect(view, "key-press-event", G_CALLBACK(ViewKeyPress), nullptr);
}

}  // namespace tarvenna::engine::page
