#pragma once
// The user's own clicks and keys on a page. A page may do some things only
// in answer to one of them (open the print dialog, ask once more where to
// save a file); each gesture lets it do each such thing once.

#include <glib.h>

typedef struct _WebKitWebView WebKitWebView;

namespace tarvenna::engine::page {

struct UserGesture {
  unsigned serial = 0;  // 0: none yet; each gesture has the next number
  gint64 time = 0;      // when it came, in g_get_monotonic_time()'s microseconds
};

// Starts watching the view; once per view is enough, more does no harm.
void WatchUserGestures(WebKitWebView* view);

// The latest gesture on the view.
UserGesture LastUserGesture(WebKitWebView* view);

}  // namespace tarvenna::engine::page
