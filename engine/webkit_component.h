#pragma once
// The browser component over one WebKitWebView.
//
// Progress is reported in whole percent: ProgressMax is always 100 and
// Progress is WebKit's estimated load progress rounded to a percent, raised
// only when that percent changes.

#include <cstdint>
#include <memory>
#include <string>

#include <sigc++/connection.h>

#include "engine/browser_component.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GCancellable GCancellable;

namespace tarvenna::engine {

class CommandWatch;
class WebKitEngine;
class ViewObject;

class WebKitComponent final : public BrowserComponent {
 public:
  // related: the view that asked for this component's window, or null.
  WebKitComponent(WebKitEngine& engine, WebKitWebView* related);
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
  Gtk::Widget& Widget() override { return *widget_; }

  WebKitWebView* View() const { return view_; }

  // The asking component has handed this one to WebKit as the new window's
  // browser (accepted) or has given up on the new window.
  void EndHandover(bool accepted);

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
  void SendBarrier();
  void BarrierTimedOut();
  void BarrierPassed(unsigned barrier, const std::string* page_title);
  void Settle();
  void WebProcessTerminated();
  void RevealPage();
  void UserNavigates();

  WebKitEngine& engine_;
  WebKitWebView* view_;
  Gtk::Widget* widget_;
  std::shared_ptr<ViewObject> object_;
  std::unique_ptr<CommandWatch> watch_;  // over the user's commands
  GCancellable* cancellable_;

  // A new window's component waits for the requested page; the window's
  // own start-up asks for home first, which must not flash up in between.
  bool awaiting_handover_;
  bool home_deferred_ = false;
  // A new window's page stays out of sight until WebKit has set it up and
  // says it is ready to show. Shown sooner, WebKit sized and painted it
  // while setting it up, which held the requested page's load back by tens
  // of milliseconds and at times stalled the window for half a second.
  bool page_held_back_ = false;

  // One page load, from WebKit's start to our DownloadComplete.
  bool loading_ = false;  // from our DownloadBegin to our DownloadComplete
  bool complete_pending_ = false;
  bool committed_ = false;
  bool title_raised_ = false;
  unsigned barrier_ = 0;  // the answer awaited; older answers are stale
  unsigned barriers_sent_ = 0;
  sigc::connection barrier_bound_;
  std::int32_t last_percent_ = -1;
};

}  // namespace tarvenna::engine
