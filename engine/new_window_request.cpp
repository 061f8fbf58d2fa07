#include "engine/new_window_request.h"

#include <algorithm>

#include <webkit2/webkit2.h>

#include "base/failure.h"
#include "engine/webkit_component.h"
#include "engine/webkit_engine.h"

namespace tarvenna::engine {
namespace {

// Tags the signal handlers that hold a page back.
char kHeldBack;

void ShowPage(GtkWidget* view) {
  if (!gtk_widget_get_no_show_all(view)) return;
  g_signal_handlers_disconnect_by_data(view, &kHeldBack);
  gtk_widget_set_no_show_all(view, FALSE);
  gtk_widget_show(view);
}

void ReadyToShow(WebKitWebView* view, gpointer) {
  base::FromC([&] { ShowPage(GTK_WIDGET(view)); });
}

// WebKit says a new window is ready before its page arrives; a page that
// arrives without that is shown all the same.
void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  base::FromC([&] { ShowPage(GTK_WIDGET(view)); });
}

// A web process that dies shows what is left of the page.
void Terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  base::FromC([&] { ShowPage(GTK_WIDGET(view)); });
}

// A new window's page stays out of sight until WebKit has set it up and
// says it is ready to show. Shown sooner, WebKit sized and painted it while
// setting it up, which held the requested page's load back by tens of
// milliseconds and at times stalled the window for half a second.
void HoldPageBack(GtkWidget* view) {
  gtk_widget_set_no_show_all(view, TRUE);
  g_signal_connect(view, "ready-to-show", G_CALLBACK(ReadyToShow), &kHeldBack);
  g_signal_connect(view, "load-changed", G_CALLBACK(LoadChanged), &kHeldBack);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(Terminated), &kHeldBack);
}

}  // namespace

NewWindowRequest::NewWindowRequest(WebKitEngine& engine, WebKitWebView* asking)
    : engine_(engine), asking_(asking), outer_(engine.open_request_) {
  engine_.open_request_ = this;
}

NewWindowRequest::~NewWindowRequest() { End(nullptr); }

// A related view shares the settings of the view it belongs to.
WebKitWebView* NewWindowRequest::MakeView(WebKitComponent& born) {
  GtkWidget* view = webkit_web_view_new_with_related_view(asking_);
  HoldPageBack(view);
  born_.push_back(Born{&born, false});
  return WEBKIT_WEB_VIEW(view);
}

void NewWindowRequest::HoldHomeBack(WebKitComponent& born) {
  for (Born& one : born_)
    if (one.component == &born) one.home_asked = true;
}

void NewWindowRequest::Forget(WebKitComponent& born) {
  born_.erase(std::remove_if(born_.begin(), born_.end(), [&](const Born& one) { return one.component == &born; }),
              born_.end());
}

WebKitWebView* NewWindowRequest::HandOver(const AutomationObject* pp_disp) {
  WebKitComponent* chosen = nullptr;
  for (const Born& one : born_)
    if (pp_disp && one.component->Object().get() == pp_disp) chosen = one.component;
  End(chosen);
  // WebKit takes the returned view without a reference of its own; the new
  // window's component keeps it.
  return chosen ? chosen->View() : nullptr;
}

// The chosen window shows the requested page when WebKit says; any other
// shows its own at once, and its home page if it asked for it.
void NewWindowRequest::End(const WebKitComponent* chosen) {
  if (!open_) return;
  open_ = false;
  engine_.open_request_ = outer_;
  const std::vector<Born> born = std::move(born_);
  born_.clear();
  for (const Born& one : born) {
    one.component->LeaveRequest();
    if (one.component == chosen) continue;
    ShowPage(GTK_WIDGET(one.component->View()));
    if (one.home_asked) one.component->GoHome();
  }
}

}  // namespace tarvenna::engine
