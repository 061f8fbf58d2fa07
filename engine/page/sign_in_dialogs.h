#pragma once
// A server's question for a user name and password (HTTP authentication),
// in a dialog of the window's own that holds nothing, as the page's script
// dialogs are. Left to WebKit, its own dialog lay inside the view and
// stayed there over every later page until it was answered, and a page
// whose pictures each asked kept the user answering one after another.
//
// A question belongs to the page it came with: it goes when that page goes
// (another page shown, the user's own navigation, the view's end). After
// the user cancels one, the page's further questions in the same load are
// answered at once without asking, as if cancelled too; from its second
// question on, a dialog also offers to ask no more. One question is shown
// at a time; the others wait their turn.
//
// A password the user gives is never shown, and kept by WebKit for this
// run of the browser only, in memory: the page's further requests to the
// same place go signed in without asking again, and nothing is written
// (no keyring, no file).

typedef struct _WebKitWebView WebKitWebView;

namespace tarvenna::engine::page {

void AskForSignIns(WebKitWebView* view);

// The user goes elsewhere: every open or waiting question is cancelled.
// The load that follows asks afresh, and its first question may come
// before WebKit says that load has started.
void CancelSignIns(WebKitWebView* view);
// The user stops the page: the same, and the page's further questions are
// refused too until the next load starts.
void StopSignIns(WebKitWebView* view);

}  // namespace tarvenna::engine::page
