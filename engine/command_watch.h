#pragma once
// A page that loops for ever keeps its web process from doing anything
// else, the user's commands included: WebKit holds back Refresh, Back, a
// typed address... for as long as the script runs, which may be for good.
// So each command is followed by a question to the web process; one that
// has not answered within a few seconds is ended, and the command is
// carried out once more, in the new process WebKit starts for it. A
// command that starts a process (the first, or the first after one ended)
// is not watched: there is no page yet that could hold it, and a process
// that starts slowly on a busy machine must not be ended for it.

#include <functional>

#include "base/g_connection.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GCancellable GCancellable;

namespace tarvenna::engine {

// Asks the view's web process the cheapest question there is, whose answer
// no page script can change. answered runs when any answer comes (a
// failure too: the process is there and listening, or has died), unless
// cancellable is cancelled first.
void AskWebProcess(WebKitWebView* view, GCancellable* cancellable, std::function<void()> answered);

class CommandWatch {
 public:
  // A web process answers within milliseconds (within seventy with eight
  // browsers loading side by side); WebKit itself calls a process
  // unresponsive after three seconds.
  static constexpr unsigned kAnswerWithinMs = 2500;

  explicit CommandWatch(WebKitWebView* view);
  ~CommandWatch();
  CommandWatch(const CommandWatch&) = delete;
  CommandWatch& operator=(const CommandWatch&) = delete;

  // Carries the command out now and watches for the answer. The command is
  // carried out again as it stands, so it names where it goes ("this
  // entry of the history", not "one page back").
  void Carry(std::function<void()> command);

 private:
  struct Trampolines;

  void Answered(unsigned probe);
  void EndTheProcess();
  void ProcessEnded();

  WebKitWebView* view_;
  GCancellable* cancellable_;
  bool has_process_ = false;       // WebKit has started one for the view
  std::function<void()> command_;  // the latest command still unanswered
  unsigned probe_ = 0;             // the answer awaited; older answers are stale
  base::MainLoopCallback deadline_;
};

}  // namespace tarvenna::engine
