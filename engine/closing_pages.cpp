/*
 * Keeps each closed page alive until its web process answers, the deadline passes or the owner is
 * destroyed; a page without an address goes at once. Each way ends in Finish, which calls off the
 * others and frees the entry, so it must run once for each Closing.
 */
#include "engine/closing_pages.h"

#include <algorithm>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/failure.h"
#include "engine/command_watch.h"

namespace tarvenna::engine {

struct ClosingPages::Closing {
  ClosingPages* pages;
  GtkWidget* page;
  WebKitWebView* view;
  GCancellable* cancellable = g_cancellable_new();
  guint deadline = 0;
};

struct ClosingPages::Trampolines {
  static gboolean Late(gpointer data) {
    auto* closing = static_cast<Closing*>(data);
    // This source goes with the return below; with its id kept, Finish would remove it a second
    // time.
    closing->deadline = 0;
    base::FromC([&] {
      // The question's answer, which ending the process gives at once, no
      // longer counts.
      g_cancellable_cancel(closing->cancellable);
      webkit_web_view_terminate_web_process(closing->view);
      closing->pages->Finish(closing);
    });
    return G_SOURCE_REMOVE;
  }
};

ClosingPages::ClosingPages() = default;

ClosingPages::~ClosingPages() {
  while (!closing_.empty()) Finish(closing_.front().get());
}

void ClosingPages::Close(GtkWidget* page, WebKitWebView* view) {
  closing_.push_back(std::make_unique<Closing>(Closing{this, page, view}));
  Closing* closing = closing_.back().get();
  // A page that never loaded has no process to ask.
  if (!webkit_web_view_get_uri(view)) {
    Finish(closing);
    return;
  }
  AskWebProcess(view, closing->cancellable, [this, closing] { Finish(closing); });
  closing->deadline = g_timeout_add(CommandWatch::kAnswerWithinMs, Trampolines::Late, closing);
}

void ClosingPages::Finish(Closing* closing) {
  if (closing->deadline) g_source_remove(closing->deadline);
  // A cancelled question does not run its answered function, which would otherwise reach the freed
  // closing.
  g_cancellable_cancel(closing->cancellable);
  g_object_unref(closing->cancellable);
  gtk_widget_destroy(closing->page);
  g_object_unref(closing->view);
  g_object_unref(closing->page);
  // Frees closing, so nothing may use it afterwards.
  closing_.remove_if([closing](const std::unique_ptr<Closing>& c) { return c.get() == closing; });
}

}  // namespace tarvenna::engine
