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

// Whose the entry of uri is, if there is one. GTK adds the browser as one
// more application of an entry it brings up to date, and may have done
// so by the time the chooser has answered: an entry of the browser's
// alone is its save's; one that names another program as well is the
// user's. (GTK's own has_item() complains of a list it has not read yet;
// looking an entry up does not.)
enum class Entry { kNone, kOurs, kTheUsers };

Entry EntryOf(GtkRecentManager* recent, const std::string& uri) {
  GtkRecentInfo* info = gtk_recent_manager_lookup_item(recent, uri.c_str(), nullptr);
  if (!info) return Entry::kNone;
  gsize count = 0;
  g_strfreev(gtk_recent_info_get_applications(info, &count));
  const bool ours = count == 1 && gtk_recent_info_has_application(info, g_get_application_name());
  gtk_recent_info_unref(info);
  return ours ? Entry::kOurs : Entry::kTheUsers;
}

void Forget(Awaited* awaited) {
  AllAwaited().remove_if([awaited](const Awaited& a) { return &a == awaited; });
}

// Whether the save's entry has been dealt with: taken off, or found to be
// the user's, which stays.
bool Settle(GtkRecentManager* recent, const std::string& uri) {
  switch (EntryOf(recent, uri)) {
    case Entry::kNone: return false;
    case Entry::kTheUsers: return true;
    case Entry::kOurs:
      // Gone already if it cannot be removed now: nothing is left to do.
      gtk_recent_manager_remove_item(recent, uri.c_str(), nullptr);
      return true;
  }
  return true;
}

void Changed(GtkRecentManager* recent, gpointer data) {
  base::FromC([&] {
    auto* awaited = static_cast<Awaited*>(data);
    if (Settle(recent, awaited->uri)) Forget(awaited);
  });
}

}  // namespace

void KeepOffRecentList(const char* uri, std::chrono::milliseconds within) {
  GtkRecentManager* recent = gtk_recent_manager_get_default();
  if (Settle(recent, uri)) return;
  Awaited& awaited = AllAwaited().emplace_back();
  awaited.uri = uri;
  awaited.changed = base::SignalConnection(recent, "changed", G_CALLBACK(Changed), &awaited);
  awaited.deadline.After(within, [&awaited] {
    Forget(&awaited);
    return false;
  });
}

}  // namespace tarvenna::toolkit
