#pragma once
// A desktop session around the program: a session bus of the test's own
// that starts only the services named (from the system's service files),
// and the user's directories, all fresh. Whatever is set is put back
// when the session goes.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glib.h>

namespace tarvenna::testing {

// Sets environment variables for what the test starts from now on (a
// program takes its environment when it is started), or unsets them with
// nullopt; puts them back as they were on going.
class Environment {
 public:
  Environment() = default;
  ~Environment();
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;
  void Set(const std::string& name, const std::optional<std::string>& value);

 private:
  std::map<std::string, std::optional<std::string>> before_;
};

class SessionBus {
 public:
  // services: names of D-Bus services the bus may start ("ca.desrt.dconf").
  explicit SessionBus(const std::vector<std::string>& services);
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  const std::string& Address() const { return address_; }
  // Ends the bus as a crash or the end of the session does, at once.
  void Kill();

 private:
  std::string dir_, address_;
  GPid pid_ = 0;
};

// Fresh home, config, data, cache, state and runtime directories under
// one temporary directory, for what the test starts from now on.
class FreshUserDirectories {
 public:
  FreshUserDirectories();
  ~FreshUserDirectories();
  FreshUserDirectories(const FreshUserDirectories&) = delete;
  FreshUserDirectories& operator=(const FreshUserDirectories&) = delete;

  // Each of them: HOME, XDG_CONFIG_HOME, ..., XDG_RUNTIME_DIR.
  const std::vector<std::string>& All() const { return all_; }
  std::string Home() const { return root_ + "/home"; }
  std::string Config() const { return root_ + "/config"; }
  std::string Data() const { return root_ + "/data"; }
  std::string Runtime() const { return root_ + "/runtime"; }

 private:
  std::string root_;
  std::vector<std::string> all_;
  Environment environment_;
};

}  // namespace tarvenna::testing
