#pragma once
// A closed window's page goes once its web process has answered a question
// (command_watch.h): then WebKit closes it as always, and its unload
// handlers run. A process that has not answered in that time is looping,
// and is ended first: WebKit would let it spin on after its window had
// gone, for ten seconds in WebKitGTK 2.50 and half a minute in 2.54.

#include <list>
#include <memory>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace tarvenna::engine {

class ClosingPages {
 public:
  ClosingPages();
  // The pages still waiting go now, their processes with the program.
  ~ClosingPages();
  ClosingPages(const ClosingPages&) = delete;
  ClosingPages& operator=(const ClosingPages&) = delete;

  // Takes page (the box that holds view, and which its window has let go)
  // over, with one reference to each.
  void Close(GtkWidget* page, WebKitWebView* view);

 private:
  struct Closing;
  struct Trampolines;

  void Finish(Closing* closing);

  std::list<std::unique_ptr<Closing>> closing_;
};

}  // namespace tarvenna::engine
