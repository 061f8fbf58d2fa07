#pragma once
// The wait of a finished load for its page's title.
//
// WebKit tells a page's title only after it says the load finished, yet the
// window names itself after the page at DownloadComplete. The title that
// comes after the finish is the page's latest, so it completes the load at
// once. A page whose title came before, or that has none, leaves nothing to
// wait for but cannot say so: asking the web process a question and waiting
// for its answer lets every notification it sent before arrive first. A
// page busy with a script holds the answer back, so the wait is bounded.

#include <functional>
#include <memory>
#include <string>

#include "base/g_connection.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GCancellable GCancellable;

namespace tarvenna::engine {

class TitleWait {
 public:
  // settle completes the load; it is called when the wait is over, and the
  // one who settles otherwise (at the title, or at a newer load) calls End.
  TitleWait(WebKitWebView* view, std::function<void()> settle);
  ~TitleWait();
  TitleWait(const TitleWait&) = delete;
  TitleWait& operator=(const TitleWait&) = delete;

  // The load has finished: wait for what the web process still has to tell.
  void Begin();
  // Whether a finished load is still waiting.
  bool Waiting() const { return waiting_; }
  // The wait is over; answers still on their way are stale.
  void End();

 private:
  struct Call;
  struct Trampolines;

  void Send();
  void Passed(unsigned barrier, const std::string* page_title);

  WebKitWebView* view_;
  std::function<void()> settle_;
  GCancellable* cancellable_;
  bool waiting_ = false;
  unsigned barrier_ = 0;  // the answer awaited; older answers are stale
  unsigned sent_ = 0;
  base::MainLoopCallback bound_;
  // Answers that come after the wait has gone find it gone through this.
  std::shared_ptr<TitleWait*> self_;
};

}  // namespace tarvenna::engine
