/*
 * Builds a throwaway session for tests out of temporary directories, environment variables and a
 * private dbus-daemon. The bus gets its own directory for its configuration, socket and service
 * files, and its constructor returns only once the daemon has printed its address. The fresh user
 * directories are announced through an Environment member, which restores the old variables after
 * the destructor body has deleted the directories.
 */
#include "tests/app/session_bus.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace tarvenna::testing {

namespace fs = std::filesystem;

Environment::~Environment() {
  for (const auto& [name, value] : before_)
    if (value)
      g_setenv(name.c_str(), value->c_str(), TRUE);
    else
      g_unsetenv(name.c_str());
}

void Environment::Set(const std::string& name, const std::optional<std::string>& value) {
  // Only the first Set of a name records the old value: with X=a, setting b and then c still
  // restores a. A nullopt records that the name was unset.
  if (!before_.count(name)) {
    const char* old = g_getenv(name.c_str());
    before_[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  if (value)
    g_setenv(name.c_str(), value->c_str(), TRUE);
  else
    g_unsetenv(name.c_str());
}

SessionBus::SessionBus(const std::vector<std::string>& services) {
  char* dir = g_dir_make_tmp("tarvenna-bus-XXXXXX", nullptr);
  if (!dir) throw std::runtime_error("no directory for the session bus");
  dir_ = dir;
  g_free(dir);
  for (const std::string& service : services)
    fs::copy_file("/usr/share/dbus-1/services/" + service + ".service", dir_ + "/" + service + ".service");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the daemon reads it.
  std::ofstream(dir_ + "/session.conf")
      << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig><type>session</type><listen>unix:dir="
      << dir_ << "</listen><servicedir>" << dir_
      << "</servicedir><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
         "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
  const std::string config = "--config-file=" + dir_ + "/session.conf";
  // With --nofork the spawned process stays the daemon itself, so pid_ is the one to kill.
  const char* argv[] = {"dbus-daemon", config.c_str(), "--nofork", "--print-address=1", nullptr};
  int out = -1;
  GError* error = nullptr;
  if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr,
                                static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                                         G_SPAWN_STDERR_TO_DEV_NULL),
                                nullptr, nullptr, &pid_, nullptr, &out, nullptr, &error)) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error(message);
  }
  char c;
  while (read(out, &c, 1) == 1 && c != '\n') address_ += c;
  close(out);
  if (address_.empty()) throw std::runtime_error("dbus-daemon told no address");
}

SessionBus::~SessionBus() {
  Kill();
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

void SessionBus::Kill() {
  // Makes a second call harmless; kill with pid 0 would signal the test's own process group.
  if (!pid_) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  g_spawn_close_pid(pid_);
  pid_ = 0;
}

FreshUserDirectories::FreshUserDirectories() {
  char* root = g_dir_make_tmp("tarvenna-user-XXXXXX", nullptr);
  if (!root) throw std::runtime_error("no directory for the user");
  root_ = root;
  g_free(root);
  const std::pair<const char*, const char*> places[] = {
      {"HOME", "home"},          {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
      {"XDG_CACHE_HOME", "cache"}, {"XDG_STATE_HOME", "state"},  {"XDG_RUNTIME_DIR", "runtime"}};
  for (const auto& [variable, name] : places) {
    const std::string path = root_ + "/" + name;
    fs::create_directory(path);
    // Sets the mode exactly, whatever the umask.
    chmod(path.c_str(), 0700);
    environment_.Set(variable, path);
    all_.push_back(path);
  }
}

FreshUserDirectories::~FreshUserDirectories() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

}  // namespace tarvenna::testing
