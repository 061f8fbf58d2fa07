#include "engine/title_wait.h"

#include <string>

#include <webkit2/webkit2.h>

#include "base/failure.h"
#include "base/or_empty.h"

namespace tarvenna::engine {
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

}  // namespace

struct TitleWait::Call {
  std::weak_ptr<TitleWait*> wait;
  unsigned barrier;
};

struct TitleWait::Trampolines {
  static void Answered(GObject* source, GAsyncResult* result, gpointer data);
};

TitleWait::TitleWait(WebKitWebView* view, std::function<void()> settle)
    : view_(view),
      settle_(std::move(settle)),
      cancellable_(g_cancellable_new()),
      self_(std::make_shared<TitleWait*>(this)) {}

TitleWait::~TitleWait() {
  self_.reset();
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  bound_.Cancel();
}

void TitleWait::Begin() {
  waiting_ = true;
  sent_ = 0;
  Send();
  bound_.After(std::chrono::milliseconds(kBarrierBoundMs), [this] {
    if (waiting_) settle_();
    return false;
  });
}

void TitleWait::End() {
  bound_.Cancel();
  waiting_ = false;
  ++barrier_;
}

void TitleWait::Send() {
  ++barrier_;
  ++sent_;
  webkit_web_view_evaluate_javascript(view_, kBarrierScript, -1, kBarrierWorld, nullptr, cancellable_, Trampolines::Answered,
                                      new Call{self_, barrier_});
}

void TitleWait::Trampolines::Answered(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Call> call(static_cast<Call*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  std::string title;
  bool have_title = false;
  if (value) {
    if (jsc_value_is_string(value)) {
      char* text = jsc_value_to_string(value);
      title = base::OrEmpty(text);
      g_free(text);
      have_title = true;
    }
    g_object_unref(value);
  }
  if (error) g_error_free(error);
  // Cancelled or not: only a living wait is told.
  auto wait = call->wait.lock();
  if (!wait) return;
  base::FromC([&] { (*wait)->Passed(call->barrier, have_title ? &title : nullptr); });
}

void TitleWait::Passed(unsigned barrier, const std::string* page_title) {
  if (!waiting_ || barrier != barrier_) return;
  const bool title_known =
      !page_title || page_title->empty() || *page_title == base::OrEmpty(webkit_web_view_get_title(view_));
  if (title_known || sent_ >= kMaxBarriers) {
    settle_();
    return;
  }
  // The page has a title that WebKit has not told yet: its notification
  // completes the load, or ask once more.
  Send();
}

}  // namespace tarvenna::engine
