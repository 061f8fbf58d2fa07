#pragma once
// The browser component over one WebKitWebView.
//
// Progress is reported in whole percent: ProgressMax is always 100 and
// Progress is WebKit's estimated load progress rounded to a percent, raised
// only when that percent changes.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/browser_component.h"

typedef struct _GtkOverlay GtkOverlay;
typedef struct _WebKitWebView WebKitWebView;

namespace tarvenna::engine {

class CommandWatch;
class NewWindowRequest;
class TitleWait;
class WebKitEngine;
class ViewObject;

class WebKitComponent final : public BrowserComponent {
 public:
  // request: the request for a new window this component is made for, or
  // null.
  WebKitComponent(WebKitEngine& engine, NewWindowRequest* request);
  ~WebKitComponent() override;
  WebKitComponent(const WebKitComponent&) = delete;
  WebKitComponent& operator=(const WebKitComponent&) = delete;

  void GoBack() override;
  void GoForward() override;
  void Refresh() override;
  void Stop() override;
  void GoHome() override;
  void Navigate(const std::string& address) override;
  std::string LocationName() const override;
  std::string LocationURL() const override;
  // Every view WebKit is handed for a new window is a browser of its own.
  void SetRegisterAsBrowser(bool) override {}
  std::shared_ptr<AutomationObject> Object() override;
  // The page with the component's notices over it; the view is inside.
  Gtk::Widget& Widget() override { return *widget_; }

  WebKitWebView* View() const { return view_; }

  // The request this component was made for has ended.
  void LeaveRequest() { request_ = nullptr; }

  // Asks the window for a new one, as a page asking for a window does: the
  // view of the window handed over, or null when none was.
  WebKitWebView* CreateRequested();

 private:
  struct Trampolines;

  void LoadStarted();
  void LoadCommitted();
  void LoadFinished();
  void TitleNotified();
  void ProgressNotified();
  void AddressNotified();
  void LoadingNotified();
  void RaiseTitleChange();
  void Settle();
  void WebProcessTerminated();
  void UserNavigates();

  WebKitEngine& engine_;
  WebKitWebView* view_;
  GtkOverlay* page_;  // holds the view, and what is shown over it
  Gtk::Widget* widget_;
  std::shared_ptr<ViewObject> object_;
  std::unique_ptr<CommandWatch> watch_;  // over the user's commands
  NewWindowRequest* request_;            // while it is open

  // One page load, from WebKit's start to our DownloadComplete.
  bool loading_ = false;  // from our DownloadBegin to our DownloadComplete
  std::unique_ptr<TitleWait> title_wait_;  // from WebKit's finish
  bool committed_ = false;
  bool title_raised_ = false;
  std::int32_t last_percent_ = -1;
  // The page's address as WebKit held it at the latest TitleChange.
  std::string told_address_;
  // WebKit has told a new address while it was loading and no load of
  // ours had started: a load about to start, or a move within the page.
  bool address_moved_ = false;
};

}  // namespace tarvenna::engine
