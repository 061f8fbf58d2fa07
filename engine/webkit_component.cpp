#include "engine/webkit_component.h"

#include <functional>

#include <gtkmm/widget.h>
#include <webkit2/webkit2.h>

#include "base/failure.h"
#include "engine/address.h"
#include "engine/closing_pages.h"
#include "engine/command_watch.h"
#include "engine/download_notices.h"
#include "engine/downloads.h"
#include "engine/error_pages.h"
#include "engine/find_bar.h"
#include "engine/fullscreen_notice.h"
#include "engine/link_clicks.h"
#include "engine/link_targets.h"
#include "engine/messages.h"
#include "engine/new_window_request.h"
#include "engine/page_keys.h"
#include "engine/page_paint.h"
#include "engine/permissions.h"
#include "engine/print_requests.h"
#include "engine/save_questions.h"
#include "engine/script_dialogs.h"
#include "engine/shown_address.h"
#include "engine/tab_out.h"
#include "engine/title_wait.h"
#include "engine/webkit_engine.h"

namespace tarvenna::engine {

// What a component hands out as its own automation object: the view that
// WebKit accepts as the browser of a requested window.
class ViewObject final : public AutomationObject {
 public:
  explicit ViewObject(WebKitWebView* view) : view(view) {}
  WebKitWebView* const view;
};

namespace {

std::string OrEmpty(const char* text) { return text ? std::string(text) : std::string(); }

// Going to an entry of the history, by the entry itself: carried out again
// it goes to the same page.
std::function<void()> GoToEntry(WebKitWebView* view, WebKitBackForwardListItem* item) {
  std::shared_ptr<WebKitBackForwardListItem> entry(WEBKIT_BACK_FORWARD_LIST_ITEM(g_object_ref(item)),
                                                   g_object_unref);
  return [view, entry] { webkit_web_view_go_to_back_forward_list_item(view, entry.get()); };
}

}  // namespace

struct WebKitComponent::Trampolines {
  static WebKitComponent* Of(gpointer self) { return static_cast<WebKitComponent*>(self); }

  static void LoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    base::FromC([&] {
      switch (event) {
        case WEBKIT_LOAD_STARTED: Of(self)->LoadStarted(); break;
        case WEBKIT_LOAD_COMMITTED: Of(self)->LoadCommitted(); break;
        case WEBKIT_LOAD_FINISHED: Of(self)->LoadFinished(); break;
        case WEBKIT_LOAD_REDIRECTED: break;
      }
    });
  }
  static void Title(GObject*, GParamSpec*, gpointer self) {
    base::FromC([&] { Of(self)->TitleNotified(); });
  }
  static void Progress(GObject*, GParamSpec*, gpointer self) {
    base::FromC([&] { Of(self)->ProgressNotified(); });
  }
  static void Address(GObject*, GParamSpec*, gpointer self) {
    base::FromC([&] { Of(self)->AddressNotified(); });
  }
  static void Loading(GObject*, GParamSpec*, gpointer self) {
    base::FromC([&] { Of(self)->LoadingNotified(); });
  }
  static void Terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
    base::FromC([&] { Of(self)->WebProcessTerminated(); });
  }
  static GtkWidget* Create(WebKitWebView*, WebKitNavigationAction*, gpointer self) {
    GtkWidget* view = nullptr;
    base::FromC([&] { view = GTK_WIDGET(Of(self)->CreateRequested()); });
    return view;
  }
};

WebKitComponent::WebKitComponent(WebKitEngine& engine, NewWindowRequest* request)
    : engine_(engine), view_(nullptr), page_(nullptr), widget_(nullptr), request_(request) {
  GtkWidget* view = request ? GTK_WIDGET(request->MakeView(*this))
                            : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", engine.Context(),
                                                      "settings", engine.ViewSettings(), nullptr));
  view_ = WEBKIT_WEB_VIEW(g_object_ref_sink(view));
  // The page, and what the component shows over it (find, where a link
  // goes, downloads), in one box that the window places as its page.
  page_ = GTK_OVERLAY(g_object_ref_sink(gtk_overlay_new()));
  gtk_container_add(GTK_CONTAINER(page_), GTK_WIDGET(view_));
  // The box comes into sight with its page, never before: a view held back
  // until its page is ready (a new window's) then maps with the box, and
  // the window stacks its bar and status line over the box as it maps.
  gtk_widget_set_no_show_all(GTK_WIDGET(page_), gtk_widget_get_no_show_all(GTK_WIDGET(view_)));
  g_object_bind_property(view_, "visible", page_, "visible", G_BINDING_SYNC_CREATE);
  widget_ = Glib::wrap(GTK_WIDGET(page_));
  object_ = std::make_shared<ViewObject>(view_);
  watch_ = std::make_unique<CommandWatch>(view_);
  title_wait_ = std::make_unique<TitleWait>(view_, [this] { Settle(); });

  g_signal_connect(view_, "load-changed", G_CALLBACK(Trampolines::LoadChanged), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(Trampolines::Title), this);
  g_signal_connect(view_, "notify::estimated-load-progress", G_CALLBACK(Trampolines::Progress), this);
  g_signal_connect(view_, "notify::uri", G_CALLBACK(Trampolines::Address), this);
  g_signal_connect(view_, "notify::is-loading", G_CALLBACK(Trampolines::Loading), this);
  g_signal_connect(view_, "create", G_CALLBACK(Trampolines::Create), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(Trampolines::Terminated), this);
  // First of the view's features: the browser's buttons are no gesture of
  // the page's. Its handlers go with this component's below.
  ActOnBrowserKeys(view_, *this);
  PaintPagesWhole(view_, engine.HardwareAcceleration());
  OfferUnshownResponses(view_);
  LimitSaveQuestions(view_);
  ShowErrorPages(view_);
  OpenLinksApart(view_, *this);
  MoveFocusOnceOnTabOut(view_);
  ShowScriptDialogs(view_);
  PrintOnlyOnRequest(view_);
  RefusePointerLock(view_);
  NoticeHowToLeaveFullscreen(view_);
  ShowLinkTargets(view_, page_);
  ShowDownloadNotices(view_, page_);
  AddFindBar(view_, page_);
}

WebKitComponent::~WebKitComponent() {
  if (request_) request_->Forget(*this);
  title_wait_.reset();
  g_signal_handlers_disconnect_by_data(view_, this);
  watch_.reset();
  // Closing the window closes its page too, once its web process has
  // answered.
  engine_.Closing().Close(GTK_WIDGET(page_), view_);
}

void WebKitComponent::GoBack() {
  if (!webkit_web_view_can_go_back(view_)) throw ComponentError(messages::kNoPageBack);
  UserNavigates();
  watch_->Carry(
      GoToEntry(view_, webkit_back_forward_list_get_back_item(webkit_web_view_get_back_forward_list(view_))));
}

void WebKitComponent::GoForward() {
  if (!webkit_web_view_can_go_forward(view_)) throw ComponentError(messages::kNoPageForward);
  UserNavigates();
  watch_->Carry(
      GoToEntry(view_, webkit_back_forward_list_get_forward_item(webkit_web_view_get_back_forward_list(view_))));
}

void WebKitComponent::Refresh() {
  UserNavigates();
  watch_->Carry([this] { webkit_web_view_reload(view_); });
}

void WebKitComponent::Stop() {
  CloseScriptDialog(view_);
  watch_->Carry([this] { webkit_web_view_stop_loading(view_); });
}

void WebKitComponent::GoHome() {
  if (request_) {
    request_->HoldHomeBack(*this);
    return;
  }
  UserNavigates();
  watch_->Carry([this] { webkit_web_view_load_uri(view_, engine_.HomeAddress().c_str()); });
}

// What the user means by a text handed over as it stands (Go sends the
// box unchanged): without blanks around it, and with a scheme. A script
// address is never loaded, however it is spelt: WebKit would run it in the
// page shown, with that page's cookies, so a pasted one shows nothing.
void WebKitComponent::Navigate(const std::string& address) {
  const std::string_view text = TrimWhiteSpace(address);
  if (RunsScript(text)) return;
  UserNavigates();
  const std::string uri = LoadableAddress(text);
  watch_->Carry([this, uri] { webkit_web_view_load_uri(view_, uri.c_str()); });
}

// The user goes elsewhere: the page's dialogs do not keep the way shut, and
// what comes may be a file the user asked for.
void WebKitComponent::UserNavigates() {
  LeaveScriptDialogs(view_);
  AllowSaveQuestion(view_);
}

std::string WebKitComponent::LocationName() const {
  const char* title = webkit_web_view_get_title(view_);
  if (title && *title) return title;
  return LocationURL();
}

std::string WebKitComponent::LocationURL() const { return ShownAddress(OrEmpty(webkit_web_view_get_uri(view_))); }

std::shared_ptr<AutomationObject> WebKitComponent::Object() { return object_; }

// WebKit reports a load interrupted by a newer one (or by Stop) finished
// before the newer one starts; a page's DownloadComplete that is still
// waiting for its title must come out now, before the next DownloadBegin.
void WebKitComponent::LoadStarted() {
  if (title_wait_->Waiting()) Settle();
  address_moved_ = false;
  committed_ = false;
  title_raised_ = false;
  last_percent_ = -1;
  loading_ = true;
  DownloadBegin();
  // WebKit tells a load's first progress before it says the load started.
  if (webkit_web_view_get_estimated_load_progress(view_) < 1.0) ProgressNotified();
}

void WebKitComponent::LoadCommitted() {
  committed_ = true;
  title_raised_ = false;
}

void WebKitComponent::LoadFinished() { title_wait_->Begin(); }

void WebKitComponent::TitleNotified() {
  title_raised_ = true;
  RaiseTitleChange();
  if (title_wait_->Waiting()) Settle();
}

// The window follows each shown page through TitleChange, also a page
// without a title, whose empty title WebKit does not tell when the page
// before it had none either, and a page that changed its address after
// it was named.
void WebKitComponent::Settle() {
  title_wait_->End();
  loading_ = false;
  if (committed_ && (!title_raised_ || told_address_ != OrEmpty(webkit_web_view_get_uri(view_)))) {
    title_raised_ = true;
    RaiseTitleChange();
  }
  DownloadComplete();
}

void WebKitComponent::RaiseTitleChange() {
  told_address_ = OrEmpty(webkit_web_view_get_uri(view_));
  TitleChange(OrEmpty(webkit_web_view_get_title(view_)));
}

// A page's address also changes without a load: history.pushState and
// replaceState, a link to a place in the page, Back and Forward between
// such places. The window follows the page through TitleChange, so it is
// told then too. A load's own addresses (its redirects, its commit) come
// with its own TitleChange. WebKit tells the address of a load asked for
// before the load starts, and of Back within a page while it says it is
// loading: which of the two it was shows when WebKit stops loading with no
// load started.
void WebKitComponent::AddressNotified() {
  if (loading_) return;
  address_moved_ = webkit_web_view_is_loading(view_);
  if (!address_moved_) RaiseTitleChange();
}

void WebKitComponent::LoadingNotified() {
  if (!address_moved_ || webkit_web_view_is_loading(view_)) return;
  address_moved_ = false;
  if (!loading_) RaiseTitleChange();
}

// A web process that dies (killed, or past its memory limit) takes the
// load it was doing with it, and WebKit says no more of that load; it is
// over all the same. Refresh, or any other load, starts a new process.
void WebKitComponent::WebProcessTerminated() {
  if (loading_) Settle();
}

void WebKitComponent::ProgressNotified() {
  const double estimate = webkit_web_view_get_estimated_load_progress(view_);
  const auto percent = static_cast<std::int32_t>(estimate * 100.0 + 0.5);
  // Progress belongs between DownloadBegin and DownloadComplete. Anything
  // short of 100 while a finished page still waits for its title is the
  // next load's, which LoadStarted tells after that load's DownloadBegin.
  const bool this_load = loading_ && (!title_wait_->Waiting() || percent == 100);
  if (!this_load || percent == last_percent_) return;
  last_percent_ = percent;
  ProgressChange(percent, 100);
}

WebKitWebView* WebKitComponent::CreateRequested() {
  NewWindowRequest request(engine_, view_);
  std::shared_ptr<AutomationObject> pp_disp;
  bool cancel = false;
  NewWindow2(pp_disp, cancel);
  return request.HandOver(cancel ? nullptr : pp_disp.get());
}

}  // namespace tarvenna::engine
