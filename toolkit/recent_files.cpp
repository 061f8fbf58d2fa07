#include "toolkit/recent_files.h"

#include <gtk/gtk.h>

#include <chrono>
#include <list>
#include <string>

#include "base/failure.h"
#include "base/g_connection.h"

namespace tarvenna::toolkit {
namespace {

using namespace std::chrono_literals;

// How long GTK may take to add its entry: it looks the file up first.
constexpr auto kEntryComesWithin = 10s;

// A save whose entry has not come yet.
struct Awaited {
  std::string uri;
  base::SignalConnection changed;
  base::MainLoopCallback deadline;
};

std::list<Awaited>& AllAwaited() {
  static std::list<Awaited> awaited;
  return awaited;
}

void Forget(Awaited* awaited) {
  AllAwaited().remove_if([awaited](const Awaited& a) { return &a == awaited; });
}

void Changed(GtkRecentManager* recent, gpointer data) {
  base::FromC([&] {
    auto* awaited = static_cast<Awaited*>(data);
    if (!gtk_recent_manager_has_item(recent, awaited->uri.c_str())) return;
    // Gone already if it cannot be removed now: nothing is left to do.
    gtk_recent_manager_remove_item(recent, awaited->uri.c_str(), nullptr);
    Forget(awaited);
  });
}

}  // namespace

void KeepOffRecentList(const char* uri) {
  GtkRecentManager* recent = gtk_recent_manager_get_default();
  // The user's own entry: GTK brings it up to date, and it stays.
  if (gtk_recent_manager_has_item(recent, uri)) return;
  Awaited& awaited = AllAwaited().emplace_back();
  awaited.uri = uri;
  awaited.changed = base::SignalConnection(recent, "changed", G_CALLBACK(Changed), &awaited);
  awaited.deadline.After(kEntryComesWithin, [&awaited] {
    Forget(&awaited);
    return false;
  });
}

}  // namespace tarvenna::toolkit
