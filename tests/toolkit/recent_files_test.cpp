// The desktop's list of recent files after a save: the browser takes off
// only the entry its save added, and only for a while.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>

#include "tests/support/downloads.h"
#include "tests/support/main_loop.h"
#include "toolkit/recent_files.h"

namespace tarvenna {
namespace {

using namespace std::chrono_literals;
using testing::RunUntil;

bool Listed(const char* uri) {
  GtkRecentInfo* info = gtk_recent_manager_lookup_item(gtk_recent_manager_get_default(), uri, nullptr);
  if (info) gtk_recent_info_unref(info);
  return info != nullptr;
}

// Tells each time the list has changed, after every other handler.
class Changes {
 public:
  Changes() : recent_(gtk_recent_manager_get_default()) {
    id_ = g_signal_connect_after(recent_, "changed", G_CALLBACK(+[](GtkRecentManager*, gpointer count) {
                                   ++*static_cast<int*>(count);
                                 }),
                                 &count);
  }
  ~Changes() { g_signal_handler_disconnect(recent_, id_); }
  int count = 0;

 private:
  GtkRecentManager* recent_;
  gulong id_;
};

// An entry that comes once the wait for GTK's is over is someone else's,
// and stays: here the user's, of the same file, opened elsewhere.
TEST(RecentFiles, AnEntryComingAfterTheWaitStays) {
  testing::TempFolder folder("recent");
  const std::string path = (folder.Path() / "saved.txt").string();
  std::ofstream(path) << "saved";
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  GtkRecentManager* recent = gtk_recent_manager_get_default();
  ASSERT_FALSE(Listed(uri));

  toolkit::KeepOffRecentList(uri, 0ms);
  // Later than the wait's end, by the main loop's own order of timeouts.
  struct Later {
    char* uri;
    bool added = false;
  } later{uri};
  g_timeout_add(20, [](gpointer data) {
    auto* l = static_cast<Later*>(data);
    gtk_recent_manager_add_item(gtk_recent_manager_get_default(), l->uri);
    l->added = true;
    return G_SOURCE_REMOVE;
  }, &later);
  ASSERT_TRUE(RunUntil([&] { return later.added; }));
  // GTK tells of the entry once it has looked the file up.
  Changes changes;
  ASSERT_TRUE(RunUntil([&] { return changes.count > 0 && Listed(uri); }))
      << "someone else's entry was taken off";
  // And once more: nothing takes it off as it is told.
  const int told = changes.count;
  gtk_recent_manager_add_item(recent, uri);
  ASSERT_TRUE(RunUntil([&] { return changes.count > told; }));
  EXPECT_TRUE(Listed(uri)) << "someone else's entry was taken off";
  gtk_recent_manager_remove_item(recent, uri, nullptr);
  g_free(uri);
}

}  // namespace
}  // namespace tarvenna
