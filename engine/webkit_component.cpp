#include "engine/webkit_component.h"

#include <functional>

#include <webkit2/webkit2.h>

#include "base/failure.h"
#include "base/or_empty.h"
#include "engine/closing_pages.h"
#include "engine/command_watch.h"
#include "engine/error_pages.h"
#include "engine/new_view.h"
#include "engine/shown_address.h"
#include "engine/page/download_notices.h"
#include "engine/page/downloads.h"
#include "engine/page/find_bar.h"
#include "engine/page/fullscreen_notice.h"
#include "engine/page/link_clicks.h"
#include "engine/page/link_targets.h"
#include "engine/page/messages.h"
#include "engine/page/page_keys.h"
#include "engine/page/permissions.h"
#include "engine/page/print_requests.h"
#include "engine/page/running_downloads.h"
#include "engine/page/save_questions.h"
#include "engine/page/script_dialogs.h"
#include "engine/page/sign_in_dialogs.h"
#include "engine/page/tab_out.h"
#include "engine/page/user_gestures.h"
#include "engine/page_paint.h"
#include "engine/title_wait.h"
#include "engine/webkit_engine.h"
#include "text/address.h"

namespace tarvenna::engine {

// What a component hands out as its own automation object: the component
// itself, while it is there, to be handed over to a page that asked for a
// window.
class ComponentObject final : public AutomationObject {
 public:
  explicit ComponentObject(WebKitComponent* component) : component(component) {}
  WebKitComponent* component;
};

namespace {

// One step back or forward as WebKit takes it: past the entries a page
// added without the user's action, as a page does to keep the user in (one
// that adds another whenever the user goes back). Carried out again, in a
// new process (command_watch.h), it steps from the same entry; should the
// first try have arrived after all, the page it arrived at is loaded anew.
std::function<void()> Step(WebKitWebView* view, bool back) {
  WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view);
  WebKitBackForwardListItem* current = webkit_back_forward_list_get_current_item(list);
  std::shared_ptr<WebKitBackForwardListItem> from(
      current ? WEBKIT_BACK_FORWARD_LIST_ITEM(g_object_ref(current)) : nullptr,
      [](WebKitBackForwardListItem* item) { if (item) g_object_unref(item); });
  return [view, list, back, from] {
    if (webkit_back_forward_list_get_current_item(list) != from.get()) webkit_web_view_reload(view);
    else if (back) webkit_web_view_go_back(view);
    else webkit_web_view_go_forward(view);
  };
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
  static void Close(WebKitWebView*, gpointer self) {
    base::FromC([&] { Of(self)->CloseAsked(); });
  }
  // WebKit asks only for a page that acts on the user's gesture, but lets
  // it ask as often as it likes on one: one window is what the user asked
  // for, the page is told no for the others.
  static GtkWidget* Create(WebKitWebView* view, WebKitNavigationAction*, gpointer self) {
    GtkWidget* opened = nullptr;
    base::FromC([&] {
      if (page::TakeUserGesture(view)) opened = GTK_WIDGET(Of(self)->CreateRequested(Asker::kPage));
    });
    return opened;
  }
  static gboolean EnterFullscreen(WebKitWebView*, gpointer self) {
    Of(self)->page_fullscreen_ = true;
    return FALSE;  // WebKit gives the page the screen
  }
  static gboolean LeaveFullscreen(WebKitWebView*, gpointer self) {
    Of(self)->page_fullscreen_ = false;
    return FALSE;
  }
};

WebKitComponent::WebKitComponent(WebKitEngine& engine) : engine_(engine), frame_(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)) {
  // The frame the window places; the page inside it, and what the
  // component shows over it, come into sight with the page's view.
  widget_ = std::make_unique<toolkit::Control>(frame_);
  object_ = std::make_shared<ComponentObject>(this);
  // The window's start-up asks for the home page; it loads as the main
  // loop turns, unless the component is handed over first. With no other
  // component there is no page that could have asked for this one's
  // window: the home page loads at once.
  decided_ = engine_.Components()++ == 0;
  // Made with the window, the view hears all the window tells it; one for
  // a window a page asked for is exchanged at the hand-over.
  Install(NewView(engine_.Context(), engine_.ViewSettings()));
  if (decided_) return;
  first_turn_.WhenIdle(
      [this] {
        const bool home = home_asked_;
        Decide();
        if (home) GoHome();
        return false;
      },
      G_PRIORITY_HIGH_IDLE);
}

void WebKitComponent::Decide() {
  decided_ = true;
  home_asked_ = false;
  first_turn_.Cancel();
}

// The view it was made with has loaded nothing yet: it goes, and one made
// with the asking page's takes its place.
WebKitWebView* WebKitComponent::ShowRequested(WebKitWebView* asking, Asker asker) {
  if (decided_) return nullptr;
  Decide();
  page_may_close_ = asker == Asker::kPage;
  Uninstall();
  Install(NewRelatedView(asking));
  return view_;
}

void WebKitComponent::Uninstall() {
  title_wait_.reset();
  watch_.reset();
  Unhost(view_);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(view_, static_cast<page::PageHost*>(this));
  gtk_widget_destroy(GTK_WIDGET(page_));
  g_object_unref(view_);
  g_object_unref(page_);
  view_ = nullptr;
  page_ = nullptr;
}

void WebKitComponent::Install(WebKitWebView* view) {
  view_ = WEBKIT_WEB_VIEW(g_object_ref_sink(view));
  // The page, and what the component shows over it (find, where a link
  // goes, downloads), in one box.
  page_ = GTK_OVERLAY(g_object_ref_sink(gtk_overlay_new()));
  gtk_container_add(GTK_CONTAINER(page_), GTK_WIDGET(view_));
  gtk_box_pack_start(GTK_BOX(frame_), GTK_WIDGET(page_), TRUE, TRUE, 0);
  // The box and the frame come into sight with the view, never before: a
  // view held back until its page is ready (a new window's) then maps with
  // them, and the window stacks its bar and status line over the frame as
  // it maps.
  const bool held_back = gtk_widget_get_no_show_all(GTK_WIDGET(view_));
  for (GtkWidget* around : {GTK_WIDGET(page_), frame_}) gtk_widget_set_no_show_all(around, held_back);
  g_object_bind_property(view_, "visible", page_, "visible", G_BINDING_SYNC_CREATE);
  g_object_bind_property(page_, "visible", frame_, "visible", G_BINDING_SYNC_CREATE);
  if (!held_back) gtk_widget_show(GTK_WIDGET(view_));
  watch_ = std::make_unique<CommandWatch>(view_);
  title_wait_ = std::make_unique<TitleWait>(view_, [this] { Settle(); });

  g_signal_connect(view_, "load-changed", G_CALLBACK(Trampolines::LoadChanged), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(Trampolines::Title), this);
  g_signal_connect(view_, "notify::estimated-load-progress", G_CALLBACK(Trampolines::Progress), this);
  g_signal_connect(view_, "notify::uri", G_CALLBACK(Trampolines::Address), this);
  g_signal_connect(view_, "notify::is-loading", G_CALLBACK(Trampolines::Loading), this);
  g_signal_connect(view_, "create", G_CALLBACK(Trampolines::Create), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(Trampolines::Terminated), this);
  g_signal_connect(view_, "close", G_CALLBACK(Trampolines::Close), this);
  g_signal_connect(view_, "enter-fullscreen", G_CALLBACK(Trampolines::EnterFullscreen), this);
  g_signal_connect(view_, "leave-fullscreen", G_CALLBACK(Trampolines::LeaveFullscreen), this);
  page_fullscreen_ = false;
  // The page's behaviours find the component as its view's host.
  Host(view_);
  // First of the view's features: the browser's buttons are no gesture of
  // the page's. Its handlers go with this component's below.
  page::ActOnBrowserKeys(*this);
  page::WatchUserGestures(view_, engine_.Clock());
  PaintPagesWhole(view_, engine_.HardwareAcceleration());
  page::OfferUnshownResponses(view_);
  page::LimitSaveQuestions(view_);
  ShowErrorPages(view_);
  page::OpenLinksApart(*this);
  page::MoveFocusOnceOnTabOut(*this);
  page::ShowScriptDialogs(view_);
  page::AskForSignIns(view_);
  page::PrintOnlyOnRequest(view_);
  page::RefusePointerLock(view_);
  page::NoticeHowToLeaveFullscreen(*this);
  page::ShowLinkTargets(*this);
  page::ShowDownloadNotices(*this);
  page::AddFindBar(*this);
}

WebKitComponent::~WebKitComponent() {
  --engine_.Components();
  object_->component = nullptr;
  first_turn_.Cancel();
  title_wait_.reset();
  watch_.reset();
  Unhost(view_);
  // What the page is downloading goes with its window: nothing would show
  // it any more, nor let the user stop it.
  engine_.Downloads().CancelFrom(view_);
  // The view's handlers that hear the component, by either of its faces.
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(view_, static_cast<page::PageHost*>(this));
  // Closing the window closes its page too, once its web process has
  // answered: the page leaves the frame, which goes with the window.
  gtk_container_remove(GTK_CONTAINER(frame_), GTK_WIDGET(page_));
  engine_.Closing().Close(GTK_WIDGET(page_), view_);
}

void WebKitComponent::GoBack() {
  Decide();
  if (!webkit_web_view_can_go_back(view_)) throw ComponentError(messages::kNoPageBack);
  UserNavigates();
  watch_->Carry(Step(view_, true));
}

void WebKitComponent::GoForward() {
  Decide();
  if (!webkit_web_view_can_go_forward(view_)) throw ComponentError(messages::kNoPageForward);
  UserNavigates();
  watch_->Carry(Step(view_, false));
}

void WebKitComponent::Refresh() {
  Decide();
  UserNavigates();
  watch_->Carry([this] { webkit_web_view_reload(view_); });
}

void WebKitComponent::Stop() {
  Decide();
  page::CloseScriptDialog(view_);
  page::StopSignIns(view_);
  watch_->Carry([this] { webkit_web_view_stop_loading(view_); });
}

// Until the main loop turns, the home page is only asked for: a window a
// page asked for may yet be handed over and show that page instead.
void WebKitComponent::GoHome() {
  if (!decided_) {
    home_asked_ = true;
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
  const std::string_view text = text::TrimWhiteSpace(address);
  if (text::RunsScript(text)) return;
  Decide();
  UserNavigates();
  const std::string uri = text::LoadableAddress(text);
  watch_->Carry([this, uri] { webkit_web_view_load_uri(view_, uri.c_str()); });
}

// The user goes elsewhere: the page's dialogs and its questions for a
// password do not keep the way shut, and what comes may be a file the
// user asked for.
void WebKitComponent::UserNavigates() {
  page::LeaveScriptDialogs(view_);
  page::CancelSignIns(view_);
  page::AllowSaveQuestion(view_);
}

// The page is laid out anew where what is seen of it changed: what is
// shown over it is placed from that, in the same layout.
void WebKitComponent::SetPlacement(toolkit::Placement& placement) {
  placement_ = &placement;
  placed_.push_back(placement.VisibleChanged.Connect([this] {
    gtk_widget_queue_allocate(GTK_WIDGET(page_));
    VisibleChanged();
  }));
  placed_.push_back(placement.FullscreenChanged.Connect([this](bool fullscreen) { FullscreenChanged(fullscreen); }));
  placement.hold_focus_move = [this] { return hold_focus_move && hold_focus_move(); };
  placement.take_key = [this](GdkEventKey* key) { return take_key && take_key(key); };
}

const toolkit::VisiblePart& WebKitComponent::Visible() const {
  static const toolkit::VisiblePart unplaced;
  return placement_ ? placement_->Visible() : unplaced;
}

GtkWindow* WebKitComponent::DialogParent() const { return placement_ ? placement_->Window() : nullptr; }

// The user's own click opens the window: the page may not open one more on
// it.
WebKitWebView* WebKitComponent::OpenWindow() {
  page::UseUpUserGesture(view_);
  return CreateRequested(Asker::kUser);
}

void WebKitComponent::Back() {
  if (webkit_web_view_can_go_back(view_)) GoBack();
}

void WebKitComponent::Forward() {
  if (webkit_web_view_can_go_forward(view_)) GoForward();
}

std::string WebKitComponent::LocationName() const {
  const char* title = webkit_web_view_get_title(view_);
  if (title && *title) return title;
  return LocationURL();
}

// Between the end of a web process and the page that says so, WebKit holds
// no address for the view: the page's is still the one shown.
std::string WebKitComponent::LocationURL() const {
  const char* uri = webkit_web_view_get_uri(view_);
  return ShownAddress(uri && *uri ? uri : ended_address_);
}

// WebKit hands the view's keys to its input method before the page.
bool WebKitComponent::Composing() const {
  WebKitInputMethodContext* input = webkit_web_view_get_input_method_context(view_);
  if (!input) return false;
  // Without its underlines: WebKitGTK 2.54 loses the attribute iterator
  // it walks them with.
  char* preedit = nullptr;
  guint cursor = 0;
  webkit_input_method_context_get_preedit(input, &preedit, nullptr, &cursor);
  const bool composing = preedit && *preedit;
  g_free(preedit);
  return composing;
}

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
  if (committed_ && (!title_raised_ || told_address_ != base::OrEmpty(webkit_web_view_get_uri(view_)))) {
    title_raised_ = true;
    RaiseTitleChange();
  }
  DownloadComplete();
}

void WebKitComponent::RaiseTitleChange() {
  told_address_ = base::OrEmpty(webkit_web_view_get_uri(view_));
  TitleChange(base::OrEmpty(webkit_web_view_get_title(view_)));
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
  const char* uri = webkit_web_view_get_uri(view_);
  if (!uri || !*uri) return;
  ended_address_.clear();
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
// over all the same. The page that says so follows (see error_pages.h),
// under the page's address; meanwhile WebKit holds none, and the window
// is not told of that. Refresh, or any other load, starts a new process.
void WebKitComponent::WebProcessTerminated() {
  ended_address_ = base::OrEmpty(webkit_web_view_get_uri(view_));
  if (loading_) Settle();
}

// WebKit asks to close the view where a script may close its window: one
// a page opened, or one that has shown a single page.
void WebKitComponent::CloseAsked() {
  if (page_may_close_ && placement_) placement_->CloseWindow();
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

// The window's answer is handed over as it is: the component object it
// put in pp_disp is asked to show the page. WebKit takes the returned view
// without a reference of its own; the new window's component keeps it.
WebKitWebView* WebKitComponent::CreateRequested(Asker asker) {
  std::shared_ptr<AutomationObject> pp_disp;
  bool cancel = false;
  NewWindow2(pp_disp, cancel);
  if (cancel) return nullptr;
  auto* object = dynamic_cast<ComponentObject*>(pp_disp.get());
  return object && object->component ? object->component->ShowRequested(view_, asker) : nullptr;
}

}  // namespace tarvenna::engine
