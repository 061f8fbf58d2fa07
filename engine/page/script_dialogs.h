#pragma once
// A page's alert, confirm, prompt and "leave this page?" questions, each in
// a dialog of the window's own that holds nothing: the page waits for the
// answer, but the window's tool bar and every other window go on working,
// and no loop of the dialog's own runs. Left alone, WebKit showed them
// inside the page, where an alert() in an endless loop kept the window on
// that page until it was closed.
//
// From a page's second dialog on, the dialog offers to stop the page's
// dialogs; stopped, they are answered at once without being shown (alert:
// nothing, confirm: no, prompt: no text, leave: yes) until another page is
// shown.

typedef struct _WebKitWebView WebKitWebView;

namespace tarvenna::engine::page {

void ShowScriptDialogs(WebKitWebView* view);

// The user stops the page: its open dialog, if any, is cancelled.
void CloseScriptDialog(WebKitWebView* view);

// The user goes elsewhere: the open dialog is closed (a "leave this page?"
// with yes), and until another page is shown, the page's alerts, confirms
// and prompts are answered at once, so that a page asking one after
// another cannot keep the way closed. A "leave this page?" the departure
// brings is still asked.
void LeaveScriptDialogs(WebKitWebView* view);

}  // namespace tarvenna::engine::page
