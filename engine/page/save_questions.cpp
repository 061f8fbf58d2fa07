#include "engine/page/save_questions.h"

#include <webkit2/webkit2.h>

#include "base/attached.h"
#include "engine/page/user_gestures.h"

namespace tarvenna::engine::page {
namespace {

struct SaveQuestions {
  bool free = true;  // the one question the page may ask by itself
};

SaveQuestions* Of(gpointer view) { return &base::Attached<SaveQuestions>::To(view); }

void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_COMMITTED) Of(view)->free = true;
}

}  // namespace

void LimitSaveQuestions(WebKitWebView* view) {
  Of(view);
  g_signal_connect(view, "load-changed", G_CALLBACK(LoadChanged), nullptr);
}

void AllowSaveQuestion(WebKitWebView* view) { Of(view)->free = true; }

bool TakeSaveQuestion(WebKitWebView* view) {
  SaveQuestions* questions = Of(view);
  if (!questions->free) return TakeUserGesture(view);
  // The page's own question also answers the gesture made before it.
  questions->free = false;
  UseUpUserGesture(view);
  return true;
}

}  // namespace tarvenna::engine::page
