#pragma once
// The user's own clicks and keys on a page. A page may do some things only
// in answer to one of them: open the print dialog, ask once more where to
// save a file, open a window. A gesture is a click, or the press of a key
// that is neither a modifier alone (Shift before a capital is no request)
// nor a held key's repeat (a key held down is one press). It lasts five
// seconds, as long as browsers let a page act on a click, and lets the page
// do one of those things once: a click is one window, or one dialog, never
// a window and a dialog and a question together.

#include <cstdint>
#include <functional>

typedef struct _WebKitWebView WebKitWebView;

namespace tarvenna::engine::page {

// When things happen, in microseconds of a clock that only goes forward.
using GestureClock = std::function<std::int64_t()>;

// Starts watching the view, timing its gestures by clock. Connected before
// the browser's own keys and buttons, it would count those too.
void WatchUserGestures(WebKitWebView* view, GestureClock clock);

// Whether the page may act on the user's latest gesture now; if so, the
// gesture is used up.
bool TakeUserGesture(WebKitWebView* view);

// The browser has acted on the latest gesture itself (the user's own print
// key, a link the user opened in a new window): the page may not use it
// any more.
void UseUpUserGesture(WebKitWebView* view);

}  // namespace tarvenna::engine::page
