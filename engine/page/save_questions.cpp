#include "engine/page/save_questions.h"

#include <webkit2/webkit2.h>

#include "base/attached.h"
#include "engine/page/user_gestures.h"

namespace tarvenna::engine::page {
namespace {

struct SaveQuestions {
  bool free = true;           // the one question the page may ask by itself
  unsigned gesture_used = 0;  // the gesture the last question was asked after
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
  const UserGesture gesture = LastUserGesture(view);
  // The page's own question also answers the gestures made so far.
  const bool allowed = questions->free || (gesture.serial != 0 && gesture.serial != questions->gesture_used);
  if (allowed) {
    questions->free = false;
    questions->gesture_used = gesture.serial;
  }
  return allowed;
}

}  // namespace tarvenna::engine::page
