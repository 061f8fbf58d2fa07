#include "base/helper_processes.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include <glib.h>

namespace tarvenna::base {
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

std::set<std::string>& Unfinished() {
  static std::set<std::string> files;
  return files;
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

// A process may end between the listing and the reading, and reading its
// files then fails: GLib says so, where the C++ library would throw.
std::string Read(const fs::path& file) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(file.c_str(), &contents, &length, nullptr)) return {};
  std::string text(contents, length);
  g_free(contents);
  return text;
}

// The processes this one started, and those they started, that still run
// (one that has ended but is not reaped yet counts as ended).
std::vector<pid_t> Helpers() {
  std::map<pid_t, pid_t> parents;  // of each process
  std::vector<pid_t> running;
  std::error_code error;
  for (auto it = fs::directory_iterator("/proc", error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = Read(it->path() / "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    pid_t parent = 0;
    fields >> state >> parent;
    const auto pid = static_cast<pid_t>(std::stol(name));
    parents[pid] = parent;
    if (state != "Z") running.push_back(pid);
  }
  std::vector<pid_t> helpers;
  const pid_t self = getpid();
  for (pid_t pid : running) {
    pid_t up = parents[pid];
    // Up the line of parents, which cannot be longer than the list.
    for (std::size_t steps = 0; up > 1 && up != self && steps < parents.size(); ++steps) {
      auto found = parents.find(up);
      up = found == parents.end() ? 0 : found->second;
    }
    if (up == self) helpers.push_back(pid);
  }
  return helpers;
}

// A socket that nobody listens on any more: its program has ended.
bool DeadSocket(const fs::path& path) {
  std::error_code error;
  if (!fs::is_socket(fs::symlink_status(path, error))) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.native().size() >= sizeof address.sun_path) return false;
  path.native().copy(address.sun_path, sizeof address.sun_path - 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool refused = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
                       errno == ECONNREFUSED;
  close(fd);
  return refused;
}

}  // namespace

void AwaitHelpers(std::chrono::milliseconds deadline) {
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + deadline;
  // Older WebKit's helpers end by themselves once the engine has gone;
  // newer WebKit's network process and its sandboxed bus proxy wait for
  // this process to end first. With the pages gone they serve nobody, and
  // after a moment are asked to end.
  const auto grace = start + std::min(deadline, std::chrono::milliseconds(250));
  bool asked = false;
  for (auto helpers = Helpers(); !helpers.empty() && std::chrono::steady_clock::now() < end; helpers = Helpers()) {
    if (!asked && std::chrono::steady_clock::now() >= grace) {
      for (pid_t helper : helpers) kill(helper, SIGTERM);
      asked = true;
    }
    g_usleep(10 * 1000);
  }
}

void RemoveAtEnd(const std::string& path) { Unfinished().insert(path); }

void KeepAtEnd(const std::string& path) { Unfinished().erase(path); }

void RemoveLeftovers() {
  std::error_code error;
  // Files only: what has come in a file's place since is not the run's.
  for (const std::string& path : Unfinished())
    if (fs::is_regular_file(fs::symlink_status(path, error))) fs::remove(path, error);
  Unfinished().clear();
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
  // A bus proxy that was asked to end may leave its socket behind: in a
  // directory this run made, a socket nobody listens on is one of its.
  for (const Shared& shared : SharedDirectories()) {
    if (shared.existed) continue;
    std::vector<fs::path> dead;
    for (auto it = fs::directory_iterator(shared.path, error); !error && it != fs::directory_iterator();
         it.increment(error))
      if (DeadSocket(it->path())) dead.push_back(it->path());
    for (const fs::path& socket : dead) fs::remove(socket, error);
    fs::remove(shared.path, error);
  }
  if (!RecentList().existed && HoldsNoEntry(RecentList().path)) fs::remove(RecentList().path, error);
}

}  // namespace tarvenna::base
