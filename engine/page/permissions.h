#pragma once
// What a page may take of the user's machine. WebKit by itself denies a
// page the user's location, notifications, camera and microphone, and
// leaves those as they are; but it hands over the pointer to any page
// that asks, without a word, and a page holding the pointer keeps the user
// from reaching anything else. Pointer lock is refused.

typedef struct _WebKitWebView WebKitWebView;

namespace tarvenna::engine::page {

void RefusePointerLock(WebKitWebView* view);

}  // namespace tarvenna::engine::page
