#pragma once
// A response the engine cannot show is offered for saving, and nothing is
// saved until the user has chosen where; cancelling saves nothing. Left
// alone, WebKit would quietly write every such response into the user's
// download folder. How often a page may ask: save_questions.h.

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace tarvenna::engine::page {

// Every download of the context asks the user for its destination,
// offering the name the server suggests, or "下载" with the extension of
// the file's type where the server gave no name a file can have.
void AskWhereToSave(WebKitWebContext* context);

// A response of a kind the view cannot show becomes a download (which
// then asks) instead of being dropped without a word.
void OfferUnshownResponses(WebKitWebView* view);

}  // namespace tarvenna::engine::page
