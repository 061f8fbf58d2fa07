#pragma once
// A page opens the print dialog only in answer to the user's click or key
// on it, once for each; print() from a script of its own is refused. Left
// alone, WebKit runs its print dialog modal in a loop of its own: a page
// that called print() again on every Cancel held every window of the
// program, none of which could even be closed. The dialog here is one of
// the window's own that leaves every window usable, and it prints (through
// WebKit) only when the user says so.

typedef struct _WebKitWebView WebKitWebView;

namespace tarvenna::engine::page {

void PrintOnlyOnRequest(WebKitWebView* view);

// The user asks the browser itself to print the page (its key): the same
// dialog, at once. A print() of the page's own in answer to the same key
// has used up nothing then: the dialog is one per page and comes forward.
void AskToPrint(WebKitWebView* view);

}  // namespace tarvenna::engine::page
