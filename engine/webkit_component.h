#pragma once
// The browser component over one WebKitWebView.
//
// Progress is reported in whole percent: ProgressMax is always 100 and
// Progress is WebKit's estimated load progress rounded to a percent, raised
// only when that percent changes.
//
// A component handed over for a window a page asked for gets, at the
// hand-over, the view WebKit wants for it, one made with the view of the
// page that asked (WebKit refuses any other), in place of the one it was
// made with. The window's start-up asks for the home page, which loads as
// the main loop turns; a component handed over before then shows the
// requested page instead.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/g_connection.h"
#include "base/signal.h"
#include "engine/browser_component.h"
#include "engine/page/page_host.h"

typedef struct _GtkOverlay GtkOverlay;
typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace tarvenna::engine {

class CommandWatch;
class ComponentObject;
class TitleWait;
class WebKitEngine;

class WebKitComponent final : public BrowserComponent, public page::PageHost {
 public:
  explicit WebKitComponent(WebKitEngine& engine);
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
  bool Composing() const override;
  bool PageFullscreen() const override { return page_fullscreen_; }
  // Every view WebKit is handed for a new window is a browser of its own.
  void SetRegisterAsBrowser(bool) override {}
  std::shared_ptr<AutomationObject> Object() override;
  // The page with the component's notices over it; the view is inside.
  toolkit::Control& Widget() override { return *widget_; }
  void SetPlacement(toolkit::Placement& placement) override;

  // What the page's behaviours get.
  WebKitWebView* View() override { return view_; }
  GtkOverlay* Overlay() const override { return page_; }
  const toolkit::VisiblePart& Visible() const override;
  GtkWindow* DialogParent() const override;
  WebKitWebView* OpenWindow() override;
  void Back() override;
  void Forward() override;
  void Reload() override { Refresh(); }
  void StopLoading() override { Stop(); }

  // Who a new window is for: the page, which asked for it, or the user,
  // who opened a link of the page in it.
  enum class Asker { kPage, kUser };

  // Asks the window for a new one, as a page asking for a window does: the
  // view of the window handed over, or null when none was.
  WebKitWebView* CreateRequested(Asker asker);

  // This component is handed over as the page of another window asked
  // for: the view it is given for that, or null when it has shown or been
  // asked for a page of its own already.
  WebKitWebView* ShowRequested(WebKitWebView* asking, Asker asker);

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
  void CloseAsked();
  void UserNavigates();
  // The component has been given a page to show: it can be handed over no
  // more.
  void Decide();
  void Install(WebKitWebView* view);
  void Uninstall();

  WebKitEngine& engine_;
  WebKitWebView* view_ = nullptr;
  GtkWidget* frame_;                           // what the window places: holds page_
  GtkOverlay* page_ = nullptr;                 // holds the view, and what is shown over it
  std::unique_ptr<toolkit::Control> widget_;  // holds frame_
  toolkit::Placement* placement_ = nullptr;    // once placed
  std::vector<base::Connection> placed_;      // to the placement's signals
  std::shared_ptr<ComponentObject> object_;
  std::unique_ptr<CommandWatch> watch_;  // over the user's commands
  bool decided_ = false;                 // it shows its own page, or another's
  bool home_asked_ = false;              // before it was decided
  // A page opened the window, and its page may close it as the user
  // would; the first window, and one the user opened a link in, only the
  // user closes.
  bool page_may_close_ = false;
  base::MainLoopCallback first_turn_;   // decides, unless handed over before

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
  // The address of the page whose web process has ended, until WebKit
  // holds one for the view again.
  std::string ended_address_;
  // The page has the whole screen, from WebKit's "enter" to its "leave".
  bool page_fullscreen_ = false;
};

}  // namespace tarvenna::engine
