#include "engine/command_watch.h"

#include <memory>

#include <webkit2/webkit2.h>

#include "base/failure.h"

namespace tarvenna::engine {
namespace {

void Answer(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::function<void()>> answered(static_cast<std::function<void()>*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value) g_object_unref(value);
  // Cancelled: the asker has gone.
  const bool gone = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (error) g_error_free(error);
  if (!gone) base::FromC([&] { (*answered)(); });
}

}  // namespace

void AskWebProcess(WebKitWebView* view, GCancellable* cancellable, std::function<void()> answered) {
  webkit_web_view_evaluate_javascript(view, "0", -1, nullptr, nullptr, cancellable, Answer,
                                      new std::function<void()>(std::move(answered)));
}

struct CommandWatch::Trampolines {
  // Whatever WebKit tells of a load comes from the view's web process.
  static void LoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer self) {
    base::FromC([&] { static_cast<CommandWatch*>(self)->has_process_ = true; });
  }
  static void Terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
    base::FromC([&] { static_cast<CommandWatch*>(self)->ProcessEnded(); });
  }
};

CommandWatch::CommandWatch(WebKitWebView* view) : view_(view), cancellable_(g_cancellable_new()) {
  g_signal_connect(view_, "load-changed", G_CALLBACK(Trampolines::LoadChanged), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(Trampolines::Terminated), this);
}

CommandWatch::~CommandWatch() {
  g_signal_handlers_disconnect_by_data(view_, this);
  deadline_.Cancel();
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
}

// Each command has its time from when it is given; the question goes after
// it, so an answer means the process has taken the command in.
void CommandWatch::Carry(std::function<void()> command) {
  const bool watched = has_process_;
  command();
  has_process_ = true;
  if (!watched) return;
  command_ = std::move(command);
  ++probe_;
  AskWebProcess(view_, cancellable_, [this, probe = probe_] { Answered(probe); });
  deadline_.After(std::chrono::milliseconds(kAnswerWithinMs), [this] {
    EndTheProcess();
    return false;
  });
}

void CommandWatch::Answered(unsigned probe) {
  if (probe != probe_ || !command_) return;
  deadline_.Cancel();
  command_ = nullptr;
}

// Ending the process ends every page in it, also those of windows the page
// opened; they share its one thread, so none of them could answer either.
void CommandWatch::EndTheProcess() {
  const std::function<void()> command = std::move(command_);
  command_ = nullptr;
  webkit_web_view_terminate_web_process(view_);
  if (!command) return;
  command();
  has_process_ = true;
}

// A process that has ended answers nothing more; its successor is a new
// one.
void CommandWatch::ProcessEnded() {
  has_process_ = false;
  deadline_.Cancel();
  command_ = nullptr;
  ++probe_;
}

}  // namespace tarvenna::engine
