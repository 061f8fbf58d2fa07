#include "engine/webkit_component.h"

#include <functional>

#include <glibmm/main.h>
#include <gtkmm/widget.h>
#include <webkit2/webkit2.h>

#include "base/failure.h"
#include "engine/address.h"
#include "engine/command_watch.h"
#include "engine/downloads.h"
#include "engine/error_pages.h"
#include "engine/fullscreen_notice.h"
#include "engine/link_clicks.h"
#include "engine/messages.h"
#include "engine/page_paint.h"
#include "engine/permissions.h"
#include "engine/print_requests.h"
#include "engine/save_questions.h"
#include "engine/script_dialogs.h"
#include "engine/tab_out.h"
#include "engine/webkit_engine.h"

namespace tarvenna::engine {

// What a component hands out as its own automation object: the view that
// WebKit accepts as the browser of a requested window.
class ViewObject final : public AutomationObject {
 public:
  ViewObject(WebKitWebView* view, WebKitComponent* component) : view(view), component(component) {}
  WebKitWebView* const view;
  WebKitComponent* component;  // cleared when the component goes
};

namespace {

// document.title, asked in a world of our own so that page scripts cannot
// change the answer.
constexpr const char* kBarrierScript = "document.title";
constexpr const char* kBarrierWorld = "tarvenna";
// Each barrier is one round trip to the web process; a title that still
// differs after this many is taken as it stands.
constexpr unsigned kMaxBarriers = 3;
// A web process answers a barrier within a millisecond or two, and within
// eighty with eight browsers loading side by side on a busy machine. While
// a script of the page runs it answers nothing, and a page that loops
// never does: the load is complete with what is known by then.
constexpr unsigned kBarrierBoundMs = 200;

struct BarrierCall {
  std::weak_ptr<ViewObject> owner;
  unsigned barrier;
};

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
  static void ReadyToShow(WebKitWebView*, gpointer self) {
    base::FromC([&] { Of(self)->RevealPage(); });
  }
  static void Terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
    base::FromC([&] { Of(self)->WebProcessTerminated(); });
  }
  static GtkWidget* Create(WebKitWebView*, WebKitNavigationAction*, gpointer self) {
    GtkWidget* view = nullptr;
    base::FromC([&] { view = GTK_WIDGET(Of(self)->CreateRequested()); });
    return view;
  }
  static void Barrier(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<BarrierCall> call(static_cast<BarrierCall*>(data));
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    std::string title;
    bool have_title = false;
    if (value) {
      if (jsc_value_is_string(value)) {
        char* text = jsc_value_to_string(value);
        title = OrEmpty(text);
        g_free(text);
        have_title = true;
      }
      g_object_unref(value);
    }
    if (error) g_error_free(error);
    // Cancelled or not: only a living component is told.
    auto owner = call->owner.lock();
    if (!owner || !owner->component) return;
    base::FromC([&] { owner->component->BarrierPassed(call->barrier, have_title ? &title : nullptr); });
  }
};

WebKitComponent::WebKitComponent(WebKitEngine& engine, WebKitWebView* related)
    : engine_(engine),
      view_(nullptr),
      widget_(nullptr),
      cancellable_(g_cancellable_new()),
      awaiting_handover_(related != nullptr) {
  // A related view shares the settings of the view it belongs to.
  GtkWidget* view = related ? webkit_web_view_new_with_related_view(related)
                            : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", engine.Context(),
                                                      "settings", engine.ViewSettings(), nullptr));
  view_ = WEBKIT_WEB_VIEW(g_object_ref_sink(view));
  widget_ = Glib::wrap(GTK_WIDGET(view_));
  object_ = std::make_shared<ViewObject>(view_, this);
  watch_ = std::make_unique<CommandWatch>(view_);

  g_signal_connect(view_, "load-changed", G_CALLBACK(Trampolines::LoadChanged), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(Trampolines::Title), this);
  g_signal_connect(view_, "notify::estimated-load-progress", G_CALLBACK(Trampolines::Progress), this);
  g_signal_connect(view_, "create", G_CALLBACK(Trampolines::Create), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(Trampolines::Terminated), this);
  PaintPagesWhole(view_, engine.HardwareAcceleration());
  if (related) {
    page_held_back_ = true;
    gtk_widget_set_no_show_all(view, TRUE);
    g_signal_connect(view_, "ready-to-show", G_CALLBACK(Trampolines::ReadyToShow), this);
  }
  OfferUnshownResponses(view_);
  LimitSaveQuestions(view_);
  ShowErrorPages(view_);
  OpenLinksApart(view_, *this);
  MoveFocusOnceOnTabOut(view_);
  ShowScriptDialogs(view_);
  PrintOnlyOnRequest(view_);
  RefusePointerLock(view_);
  NoticeHowToLeaveFullscreen(view_);
}

WebKitComponent::~WebKitComponent() {
  object_->component = nullptr;
  engine_.Forget(this);
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  g_signal_handlers_disconnect_by_data(view_, this);
  barrier_bound_.disconnect();
  watch_.reset();
  // Closing the window closes its page too.
  gtk_widget_destroy(GTK_WIDGET(view_));
  g_object_unref(view_);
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
  if (awaiting_handover_) {
    home_deferred_ = true;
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

std::string WebKitComponent::LocationURL() const { return OrEmpty(webkit_web_view_get_uri(view_)); }

std::shared_ptr<AutomationObject> WebKitComponent::Object() { return object_; }

void WebKitComponent::EndHandover(bool accepted) {
  if (!awaiting_handover_) return;
  awaiting_handover_ = false;
  const bool go_home = home_deferred_ && !accepted;
  home_deferred_ = false;
  if (!accepted) RevealPage();
  if (go_home) GoHome();
}

void WebKitComponent::RevealPage() {
  if (!page_held_back_) return;
  page_held_back_ = false;
  GtkWidget* view = GTK_WIDGET(view_);
  gtk_widget_set_no_show_all(view, FALSE);
  gtk_widget_show(view);
}

// WebKit reports a load interrupted by a newer one (or by Stop) finished
// before the newer one starts; a page's DownloadComplete that is still
// waiting for its title must come out now, before the next DownloadBegin.
void WebKitComponent::LoadStarted() {
  if (complete_pending_) Settle();
  committed_ = false;
  title_raised_ = false;
  last_percent_ = -1;
  loading_ = true;
  DownloadBegin();
  // WebKit tells a load's first progress before it says the load started.
  if (webkit_web_view_get_estimated_load_progress(view_) < 1.0) ProgressNotified();
}

void WebKitComponent::LoadCommitted() {
  // WebKit says a new window is ready before its page arrives; a page
  // that arrives without that is shown all the same.
  RevealPage();
  committed_ = true;
  title_raised_ = false;
}

// WebKit tells a page's title only after it says the load finished, yet the
// window names itself after the page at DownloadComplete. The title that
// comes after the finish is the page's latest, so it completes the load at
// once. A page whose title came before, or that has none, leaves nothing to
// wait for but cannot say so: asking the web process a question and waiting
// for its answer lets every notification it sent before arrive first. A
// page busy with a script holds the answer back, so the wait is bounded.
void WebKitComponent::LoadFinished() {
  complete_pending_ = true;
  barriers_sent_ = 0;
  SendBarrier();
  barrier_bound_.disconnect();
  barrier_bound_ = Glib::signal_timeout().connect(
      [this] {
        base::FromC([this] { BarrierTimedOut(); });
        return false;
      },
      kBarrierBoundMs);
}

void WebKitComponent::SendBarrier() {
  ++barrier_;
  ++barriers_sent_;
  webkit_web_view_evaluate_javascript(view_, kBarrierScript, -1, kBarrierWorld, nullptr, cancellable_,
                                      Trampolines::Barrier, new BarrierCall{object_, barrier_});
}

void WebKitComponent::BarrierPassed(unsigned barrier, const std::string* page_title) {
  if (!complete_pending_ || barrier != barrier_) return;
  const bool title_known = !page_title || page_title->empty() ||
                           *page_title == OrEmpty(webkit_web_view_get_title(view_));
  if (title_known || barriers_sent_ >= kMaxBarriers) {
    Settle();
    return;
  }
  // The page has a title that WebKit has not told yet: its notification
  // completes the load, or ask once more.
  SendBarrier();
}

void WebKitComponent::BarrierTimedOut() {
  if (complete_pending_) Settle();
}

void WebKitComponent::TitleNotified() {
  title_raised_ = true;
  TitleChange(OrEmpty(webkit_web_view_get_title(view_)));
  if (complete_pending_) Settle();
}

// The window follows each shown page through TitleChange, also a page
// without a title, whose empty title WebKit does not tell when the page
// before it had none either.
void WebKitComponent::Settle() {
  barrier_bound_.disconnect();
  complete_pending_ = false;
  loading_ = false;
  ++barrier_;
  if (committed_ && !title_raised_) {
    title_raised_ = true;
    TitleChange(OrEmpty(webkit_web_view_get_title(view_)));
  }
  DownloadComplete();
}

// A web process that dies (killed, or past its memory limit) takes the
// load it was doing with it, and WebKit says no more of that load; it is
// over all the same. Refresh, or any other load, starts a new process.
void WebKitComponent::WebProcessTerminated() {
  RevealPage();
  if (loading_) Settle();
}

void WebKitComponent::ProgressNotified() {
  const double estimate = webkit_web_view_get_estimated_load_progress(view_);
  const auto percent = static_cast<std::int32_t>(estimate * 100.0 + 0.5);
  // Progress belongs between DownloadBegin and DownloadComplete. Anything
  // short of 100 while a finished page still waits for its title is the
  // next load's, which LoadStarted tells after that load's DownloadBegin.
  const bool this_load = loading_ && (!complete_pending_ || percent == 100);
  if (!this_load || percent == last_percent_) return;
  last_percent_ = percent;
  ProgressChange(percent, 100);
}

WebKitWebView* WebKitComponent::CreateRequested() {
  WebKitEngine::NewWindowScope scope(engine_, view_);
  std::shared_ptr<AutomationObject> pp_disp;
  bool cancel = false;
  NewWindow2(pp_disp, cancel);
  auto* target = dynamic_cast<ViewObject*>(pp_disp.get());
  WebKitComponent* chosen = nullptr;
  if (!cancel && target && target->component) {
    for (WebKitComponent* born : scope.Born())
      if (born == target->component) chosen = born;
  }
  for (WebKitComponent* born : scope.Born()) born->EndHandover(born == chosen);
  // WebKit takes the returned view without a reference of its own; the new
  // window's component keeps it.
  return chosen ? chosen->view_ : nullptr;
}

}  // namespace tarvenna::engine
