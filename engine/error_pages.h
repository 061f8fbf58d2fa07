#pragma once
// A page that cannot be opened (refused, not found, untrusted, an address
// the engine will not go to) is replaced by a page of the browser's own
// that names the address and the reason in Chinese, whatever the desktop's
// language, with a button that tries the address again. The view keeps the
// address that failed, so the window shows it and Refresh tries it again
// too. The page is bundled with the program and asks nothing of the
// network.
//
// So is a page whose web process ended under it (it crashed, was killed,
// or took more memory than a page may): every view of that process says
// so, with the reason, under the page's address, and the button or
// Refresh loads the page again in a new process.

typedef struct _WebKitWebView WebKitWebView;

namespace tarvenna::engine {

void ShowErrorPages(WebKitWebView* view);

}  // namespace tarvenna::engine
