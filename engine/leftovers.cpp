#include "engine/leftovers.h"

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

#include <glib.h>

namespace tarvenna::engine {
namespace {

namespace fs = std::filesystem;

struct Shared {
  fs::path path;
  bool existed;
};

std::vector<Shared>& SharedDirectories() {
  static std::vector<Shared> directories;
  return directories;
}

// GTK writes the desktop's list of recent files on ending once it has
// read it, and so makes it, empty, where there was none.
Shared& RecentList() {
  static Shared list{fs::path(g_get_user_data_dir()) / "recently-used.xbel", true};
  return list;
}

bool HoldsNoEntry(const fs::path& list) {
  GBookmarkFile* entries = g_bookmark_file_new();
  const bool empty =
      g_bookmark_file_load_from_file(entries, list.c_str(), nullptr) && g_bookmark_file_get_size(entries) == 0;
  g_bookmark_file_free(entries);
  return empty;
}

// WebKit's sandbox tells the desktop's portals about each web process in
// a directory named after the browser's process and the web process.
std::string SandboxRecordPrefix() { return "webkit-" + std::to_string(getpid()) + "-"; }

}  // namespace

std::string RunDirectory() {
  return (fs::path(g_get_user_runtime_dir()) / ("tarvenna-" + std::to_string(getpid()))).string();
}

void NoteSharedDirectories() {
  static const bool done = [] {
    const fs::path runtime = g_get_user_runtime_dir();
    // The sandbox's records and its bus proxies' sockets; the file
    // chooser's bookmarks, whose directory it makes on opening.
    for (const fs::path& path :
         {runtime / ".flatpak", runtime / "webkitgtk", fs::path(g_get_user_config_dir()) / "gtk-3.0"}) {
      std::error_code error;
      SharedDirectories().push_back({path, fs::exists(path, error)});
    }
    std::error_code error;
    RecentList().existed = fs::exists(RecentList().path, error);
    return true;
  }();
  static_cast<void>(done);
}

namespace {

bool HasChildren() {
  const std::string self = std::to_string(getpid());
  std::error_code error;
  for (auto it = fs::directory_iterator("/proc", error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process may end between the listing and the reading, and reading
    // its file then fails: GLib says so, where the C++ library would throw.
    gchar* contents = nullptr;
    if (!g_file_get_contents((it->path() / "stat").c_str(), &contents, nullptr, nullptr)) continue;
    const std::string stat = contents;
    g_free(contents);
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 1));
    std::string state, parent;
    fields >> state >> parent;
    if (parent == self && state != "Z") return true;
  }
  return false;
}

}  // namespace

void AwaitHelpers(std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  // One that has ended but is not reaped yet counts as ended.
  while (HasChildren() && std::chrono::steady_clock::now() < end) g_usleep(10 * 1000);
}

void RemoveLeftovers() {
  std::error_code error;
  fs::remove_all(RunDirectory(), error);
  const fs::path records = fs::path(g_get_user_runtime_dir()) / ".flatpak";
  const std::string ours = SandboxRecordPrefix();
  for (auto it = fs::directory_iterator(records, error); !error && it != fs::directory_iterator();
       it.increment(error))
    if (it->path().filename().string().rfind(ours, 0) == 0) {
      std::error_code ignored;
      fs::remove_all(it->path(), ignored);
    }
  // Only an empty directory is removed: whatever another program has put
  // there since stays, and so does the directory.
  for (const Shared& shared : SharedDirectories())
    if (!shared.existed) fs::remove(shared.path, error);
  if (!RecentList().existed && HoldsNoEntry(RecentList().path)) fs::remove(RecentList().path, error);
}

}  // namespace tarvenna::engine
