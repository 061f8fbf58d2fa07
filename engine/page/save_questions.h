#pragma once
// A page asks the user where to save a file at most once by itself, and
// once more for each click or key of the user's on it. Left alone, a page
// with ten frames that each answered "attachment" put ten save dialogs in
// front of the user, one after another; what a page asks beyond its share
// is not saved at all.
//
// The share is the page's: it comes back when a new page is shown, and
// when the user goes somewhere (what comes may be a file the user asked
// for).

typedef struct _WebKitWebView WebKitWebView;

namespace tarvenna::engine::page {

void LimitSaveQuestions(WebKitWebView* view);

// The user has asked the view for an address.
void AllowSaveQuestion(WebKitWebView* view);

// Whether a download of the view may ask where to save it; asking uses
// up the share.
bool TakeSaveQuestion(WebKitWebView* view);

}  // namespace tarvenna::engine::page
