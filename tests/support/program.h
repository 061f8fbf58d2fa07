#pragma once
// The built program as a process of its own, started as a user starts it,
// what it writes kept in files; ended by force if a test leaves it
// running.

#include <string>
#include <vector>

typedef struct _GSubprocess GSubprocess;
typedef struct _GObject GObject;
typedef struct _GAsyncResult GAsyncResult;

namespace tarvenna::testing {

class Program {
 public:
  // $TARVENNA_BUILD_DIR/tarvenna.
  Program();
  // Another program of the build, given these arguments.
  Program(const std::string& path, const std::vector<std::string>& arguments);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Started() const { return process_ != nullptr; }
  bool Ended() const { return ended_; }
  // Ended of itself with this status.
  bool ExitedWith(int status) const;
  std::string Stdout() const;
  std::string Stderr() const;
  // Lines the program's own process wrote as GLib warnings or criticals,
  // or through its error report. The web content processes are WebKit's.
  std::vector<std::string> Complaints() const;

 private:
  static void OnEnded(GObject*, GAsyncResult* result, void* self);

  std::string Read(const std::string& name) const;

  std::string dir_;
  GSubprocess* process_ = nullptr;
  bool ended_ = false;
};

}  // namespace tarvenna::testing
