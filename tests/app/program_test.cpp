// The built program from outside: started as a user starts it, its window
// found on the display through the window manager, closed there, and its
// exit status read.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gio/gio.h>
#include <glib/gstdio.h>

#include "tests/support/main_loop.h"

namespace tarvenna {
namespace {

using namespace std::chrono_literals;
using testing::RunUntil;

constexpr const char* kHomeCaption = "Tarvenna 主页 - Tarvenna";

// What a tool wrote to its standard output; "" when it failed.
std::string Tool(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  char* out = nullptr;
  gint status = 0;
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, argv.data(), nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                    nullptr, &out, nullptr, &status, &error)) {
    ADD_FAILURE() << args[0] << ": " << error->message;
    g_error_free(error);
    return "";
  }
  std::string text = out ? out : "";
  g_free(out);
  return g_spawn_check_wait_status(status, nullptr) ? text : "";
}

struct Listed {
  std::string id;  // as wmctrl -i takes it
  std::string title;
};

// The windows the window manager manages, with their captions.
std::vector<Listed> ManagedWindows() {
  std::vector<Listed> windows;
  std::istringstream lines(Tool({"wmctrl", "-l"}));
  for (std::string line; std::getline(lines, line);) {
    // "0x00a00003  0 host Caption words"
    std::istringstream fields(line);
    Listed w;
    std::string desktop, host;
    fields >> w.id >> desktop >> host;
    std::getline(fields >> std::ws, w.title);
    windows.push_back(w);
  }
  return windows;
}

std::vector<std::string> WindowsTitled(const std::string& title) {
  std::vector<std::string> ids;
  for (const Listed& w : ManagedWindows())
    if (w.title == title) ids.push_back(w.id);
  return ids;
}

// A value from xwininfo's report on a window ("Width", "Absolute upper-left X").
int WindowInfo(const std::string& id, const std::string& key) {
  std::istringstream lines(Tool({"xwininfo", "-id", id}));
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find(key + ":");
    if (at != std::string::npos) return std::atoi(line.c_str() + at + key.size() + 1);
  }
  return -1;
}

// The program as a process of its own, its standard error kept in a file.
class Program {
 public:
  Program() {
    const char* build = std::getenv("TARVENNA_BUILD_DIR");
    const std::string program = std::string(build ? build : ".") + "/tarvenna";
    char* dir = g_dir_make_tmp("tarvenna-program-XXXXXX", nullptr);
    stderr_path_ = std::string(dir) + "/stderr";
    g_free(dir);
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
    g_subprocess_launcher_set_stderr_file_path(launcher, stderr_path_.c_str());
    GError* error = nullptr;
    process_ = g_subprocess_launcher_spawn(launcher, &error, program.c_str(), nullptr);
    g_object_unref(launcher);
    if (!process_) {
      ADD_FAILURE() << "cannot start " << program << ": " << error->message;
      g_error_free(error);
      return;
    }
    g_subprocess_wait_async(process_, nullptr, OnEnded, this);
  }
  ~Program() {
    if (!process_) return;
    if (!ended_) {
      g_subprocess_force_exit(process_);
      RunUntil([&] { return ended_; }, 5s);
    }
    g_object_unref(process_);
    std::remove(stderr_path_.c_str());
    g_rmdir(stderr_path_.substr(0, stderr_path_.rfind('/')).c_str());
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Ended() const { return ended_; }
  // Ended of itself with this status.
  bool ExitedWith(int status) const {
    return ended_ && g_subprocess_get_if_exited(process_) && g_subprocess_get_exit_status(process_) == status;
  }
  std::string Stderr() const {
    std::ifstream in(stderr_path_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Lines the program's own process wrote as GLib warnings or criticals,
  // or through its error report. The web content processes are WebKit's.
  std::vector<std::string> Complaints() const {
    std::vector<std::string> found;
    std::istringstream lines(Stderr());
    for (std::string line; std::getline(lines, line);) {
      const bool ours = line.find("(tarvenna:") != std::string::npos || line.rfind("tarvenna:", 0) == 0;
      const bool bad = line.find("WARNING") != std::string::npos || line.find("CRITICAL") != std::string::npos ||
                       line.rfind("tarvenna:", 0) == 0;
      if (ours && bad) found.push_back(line);
    }
    return found;
  }

 private:
  static void OnEnded(GObject*, GAsyncResult* result, gpointer self) {
    auto* program = static_cast<Program*>(self);
    g_subprocess_wait_finish(program->process_, result, nullptr);
    program->ended_ = true;
  }

  GSubprocess* process_ = nullptr;
  std::string stderr_path_;
  bool ended_ = false;
};

::testing::AssertionResult IsMaximisedOnTheDisplay(const std::string& id) {
  const std::string state = Tool({"xprop", "-id", id, "_NET_WM_STATE"});
  if (state.find("_NET_WM_STATE_MAXIMIZED_VERT") == std::string::npos ||
      state.find("_NET_WM_STATE_MAXIMIZED_HORZ") == std::string::npos)
    return ::testing::AssertionFailure() << "not maximised: " << state;
  const int x = WindowInfo(id, "Absolute upper-left X"), width = WindowInfo(id, "Width");
  const int y = WindowInfo(id, "Absolute upper-left Y"), height = WindowInfo(id, "Height");
  // The title bar takes the top of the display; the client area the rest.
  if (x != 0 || width != 1024 || y <= 0 || y + height != 768)
    return ::testing::AssertionFailure() << "client area " << width << "x" << height << " at " << x << "," << y;
  return ::testing::AssertionSuccess();
}

TEST(Program, OpensOneMaximisedWindowOnItsHomePageAndEndsWhenItIsClosed) {
  Program program;
  ASSERT_TRUE(RunUntil([&] { return WindowsTitled(kHomeCaption).size() == 1 || program.Ended(); }, 20s))
      << "no window titled " << kHomeCaption << "; standard error:\n"
      << program.Stderr();
  ASSERT_FALSE(program.Ended()) << program.Stderr();
  const std::string id = WindowsTitled(kHomeCaption).front();
  EXPECT_TRUE(IsMaximisedOnTheDisplay(id));
  EXPECT_EQ(ManagedWindows().size(), 1u) << "the program opened more than its one window";

  Tool({"wmctrl", "-i", "-c", id});
  ASSERT_TRUE(RunUntil([&] { return program.Ended(); }, 20s)) << "the program outlived its last window";
  EXPECT_TRUE(program.ExitedWith(0)) << program.Stderr();
  EXPECT_TRUE(program.Complaints().empty()) << program.Stderr();
}

// No single instance: a second start is a process of its own with its own
// window, and closing one window leaves the other program running.
TEST(Program, EveryStartIsAProcessOfItsOwn) {
  Program first;
  ASSERT_TRUE(RunUntil([&] { return WindowsTitled(kHomeCaption).size() == 1 || first.Ended(); }, 20s))
      << first.Stderr();
  const std::string first_id = WindowsTitled(kHomeCaption).front();
  Program second;
  ASSERT_TRUE(RunUntil([&] { return WindowsTitled(kHomeCaption).size() == 2 || second.Ended(); }, 20s))
      << "the second start opened no window of its own; standard error:\n"
      << second.Stderr();
  ASSERT_FALSE(first.Ended());
  ASSERT_FALSE(second.Ended());

  Tool({"wmctrl", "-i", "-c", first_id});
  ASSERT_TRUE(RunUntil([&] { return first.Ended(); }, 20s)) << "closing its window did not end the first start";
  EXPECT_TRUE(first.ExitedWith(0)) << first.Stderr();
  EXPECT_FALSE(second.Ended()) << "the second start ended with the first's window";
  ASSERT_EQ(WindowsTitled(kHomeCaption).size(), 1u);

  Tool({"wmctrl", "-i", "-c", WindowsTitled(kHomeCaption).front()});
  ASSERT_TRUE(RunUntil([&] { return second.Ended(); }, 20s));
  EXPECT_TRUE(second.ExitedWith(0)) << second.Stderr();
  EXPECT_TRUE(first.Complaints().empty()) << first.Stderr();
  EXPECT_TRUE(second.Complaints().empty()) << second.Stderr();
}

}  // namespace
}  // namespace tarvenna
