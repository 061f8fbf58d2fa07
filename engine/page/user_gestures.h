#pragma once
// The user's own clicks and keys on a page. A page may do some things only
// in answer to one of them (open the print dialog, ask once more where to
// save a file); each gesture lets it do each such thing once.

#include <glib.h>

#include <cstdint>
#include <functional>

typedef struct _WebKitWebView WebKitWebView;

namespace tarvenna::engine::page {

struct UserGesture {
  unsigned serial = 0;  // 0: none yet; each gesture has the next number
  gint64 time = 0;      // when it came, by the view's clock
};

// When things happen, in microseconds of a clock that only goes forward.
using GestureClock = std::function<std::int64_t()>;

// Starts watching the view, timing its gestures by clock.
void WatchUserGestures(WebKitWebView* view, GestureClock clock);

// The time now, by the view's clock.
std::int64_t GestureClockNow(WebKitWebView* view);

// The latest gesture on the view.
UserGesture LastUserGesture(WebKitWebView* view);

}  // namespace tarvenna::engine::page
