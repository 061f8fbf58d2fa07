#include "toolkit/recent_files.h"

#include <gtk/gtk.h>

#include <chrono>
#include <list>
#include <string>

#include "base/failure.h"
#include "base/g_connection.h"

namespace tarvenna::toolkit {
namespace {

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

// GTK's own has_item() complains of a list it has not read yet.
bool Listed(GtkRecentManager* recent, const std::string& uri) {
  GtkRecentInfo* info = gtk_recent_manager_lookup_item(recent, uri.c_str(), nullptr);
  if (info) gtk_recent_info_unref(info);
  return info != nullptr;
}

void Forget(Awaited* awaited) {
  AllAwaited().remove_if([awaited](const Awaited& a) { return &a == awaited; });
}

void Changed(GtkRecentManager* recent, gpointer data) {
  base::FromC([&] {
    auto* awaited = static_cast<Awaited*>(data);
    if (!Listed(recent, awaited->uri)) return;
    // Gone already if it cannot be removed now: nothing is left to do.
    gtk_recent_manager_remove_item(recent, awaited->uri.c_str(), nullptr);
    Forget(awaited);
  });
}

}  // namespace

void KeepOffRecentList(const char* uri, std::chrono::milliseconds within) {
  GtkRecentManager* recent = gtk_recent_manager_get_default();
  // The user's own entry: GTK brings it up to date, and it stays.
  if (Listed(recent, uri)) return;
  Awaited& awaited = AllAwaited().emplace_back();
  awaited.uri = uri;
  awaited.changed = base::SignalConnection(recent, "changed", G_CALLBACK(Changed), &awaited);
  awaited.deadline.After(within, [&awaited] {
    Forget(&awaited);
    return false;
  });
}

}  // namespace tarvenna::toolkit
