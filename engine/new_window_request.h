#pragma once
// One request of a page for a new window (WebKit's "create", or a link the
// user opens apart), from the asking to the new window showing its page.
//
// While the asking component raises NewWindow2 the request is open, and
// every component the engine makes meanwhile belongs to the requested
// window: its view is WebKit's related view of the asking one, as WebKit
// requires of the view it is handed. The new window's own start-up asks
// for its home page, which must not load while the requested page is
// coming; a window made but never handed over gets its home page after all.

#include <vector>

typedef struct _WebKitWebView WebKitWebView;

namespace tarvenna::engine {

class AutomationObject;
class WebKitComponent;
class WebKitEngine;

class NewWindowRequest {
 public:
  // asking: the view of the page that asks.
  NewWindowRequest(WebKitEngine& engine, WebKitWebView* asking);
  ~NewWindowRequest();
  NewWindowRequest(const NewWindowRequest&) = delete;
  NewWindowRequest& operator=(const NewWindowRequest&) = delete;

  // The view for a component made for the new window.
  WebKitWebView* MakeView(WebKitComponent& born);
  // born's window asks for its home page while the request is open.
  void HoldHomeBack(WebKitComponent& born);
  // born goes while the request is open.
  void Forget(WebKitComponent& born);

  // The window has answered with pp_disp (null: none, or cancelled): the
  // view to hand WebKit as the new window's, or null. Ends the request.
  WebKitWebView* HandOver(const AutomationObject* pp_disp);

 private:
  struct Born {
    WebKitComponent* component;
    bool home_asked;
  };

  void End(const WebKitComponent* chosen);

  WebKitEngine& engine_;
  WebKitWebView* asking_;
  NewWindowRequest* outer_;  // open when this one was opened
  std::vector<Born> born_;
  bool open_ = true;
};

}  // namespace tarvenna::engine
