#include "engine/save_questions.h"

#include <webkit2/webkit2.h>

#include "engine/user_gestures.h"

namespace tarvenna::engine {
namespace {

constexpr const char* kKey = "tarvenna-save-questions";

struct SaveQuestions {
  bool free = true;           // the one question the page may ask by itself
  unsigned gesture_used = 0;  // the gesture the last question was asked after
};

SaveQuestions* Of(gpointer view) { return static_cast<SaveQuestions*>(g_object_get_data(G_OBJECT(view), kKey)); }

void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_COMMITTED) Of(view)->free = true;
}

}  // namespace

void LimitSaveQuestions(WebKitWebView* view) {
  WatchUserGestures(view);
  g_object_set_data_full(G_OBJECT(view), kKey, new SaveQuestions,
                         [](gpointer data) { delete static_cast<SaveQuestions*>(data); });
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

}  // namespace tarvenna::engine
