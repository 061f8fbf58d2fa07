// The desktop going away under the running program: its session bus gone
// (the program goes on, its window still loads pages), a signal asking it
// to end (it ends soon, its status telling which signal, and none of
// WebKit's processes outlives it by more than a moment), its X server gone
// (it ends, saying so).

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gio/gio.h>
#include <glib-unix.h>
#include <glib.h>

#include "base/g_ref.h"
#include "base/g_unique.h"

#include "tests/app/session_bus.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/processes.h"
#include "tests/support/program.h"

namespace tarvenna {
namespace {

using namespace std::chrono_literals;
using testing::RunUntil;

constexpr const char* kHomeCaption = "Tarvenna 主页 - Tarvenna";



std::vector<pid_t> WebKitProcesses() {
  std::vector<pid_t> found;
  for (pid_t pid : testing::Descendants()) {
    const std::string name = testing::ProcessName(pid);
    if (name == "WebKitWebProces" || name == "WebKitNetworkPr" || name == "bwrap" || name == "xdg-dbus-proxy")
      found.push_back(pid);
  }
  return found;
}

// Gone, or ended and waiting only to be reaped.
bool Gone(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  const auto close = stat.rfind(')');
  return close == std::string::npos || stat.compare(close + 2, 1, "Z") == 0;
}

// A session of its own around the program: a bus that starts nothing.
class DesktopGone : public ::testing::Test {
 protected:
  DesktopGone() { environment.Set("DBUS_SESSION_BUS_ADDRESS", bus.Address()); }

  testing::SessionBus bus{{}};
  testing::Environment environment;
};

TEST_F(DesktopGone, WithoutItsSessionBusTheProgramGoesOn) {
  testing::HttpServer server;
  server.TitledPage("/after", "总线之后");
  testing::Program program;
  ASSERT_TRUE(RunUntil([&] { return !testing::ListedId(kHomeCaption).empty() || program.Ended(); }, 20s))
      << program.Stderr();

  const testing::ClientArea area = testing::ClientAreaOf(testing::ListedId(kHomeCaption));

  bus.Kill();
  // Into the address box, a page to load.
  testing::ClickAt({area.x + 430, area.y + 34});
  testing::PressKey("ctrl+a");
  testing::TypeText(server.HostPort("/after"));
  testing::PressKey("Return");
  ASSERT_TRUE(RunUntil([&] { return !testing::ListedId("总线之后 - Tarvenna").empty() || program.Ended(); }))
      << program.Stderr();
  ASSERT_FALSE(program.Ended()) << "the program ended with its bus; standard error:\n" << program.Stderr();

  testing::RunTool({"wmctrl", "-i", "-c", testing::ListedId("总线之后 - Tarvenna")});
  ASSERT_TRUE(RunUntil([&] { return program.Ended(); }, 20s));
  EXPECT_TRUE(program.ExitedWith(0)) << program.Stderr();
}

struct Ending {
  const char* name;
  int signal;
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class EndingSignal : public DesktopGone, public ::testing::WithParamInterface<Ending> {};

// The program ends with 128 plus the signal's number, as a shell reports a
// program a signal ended.
TEST_P(EndingSignal, EndsTheProgramAndAllItsProcesses) {
  testing::Program program;
  ASSERT_TRUE(RunUntil([&] { return !testing::ListedId(kHomeCaption).empty() || program.Ended(); }, 20s))
      << program.Stderr();
  const pid_t pid = testing::ProgramPid();
  ASSERT_NE(pid, 0);
  const std::vector<pid_t> helpers = WebKitProcesses();
  ASSERT_FALSE(helpers.empty());

  kill(pid, GetParam().signal);
  ASSERT_TRUE(RunUntil([&] { return program.Ended(); }, 5s)) << "the program did not end";
  EXPECT_TRUE(program.ExitedWith(128 + GetParam().signal)) << program.Stderr();
  EXPECT_TRUE(RunUntil(
      [&] {
        for (pid_t helper : helpers)
          if (!Gone(helper)) return false;
        return true;
      },
      1s))
      << "WebKit's processes outlived the program";
  EXPECT_TRUE(program.Complaints().empty()) << program.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         ::testing::Values(Ending{"Term", SIGTERM}, Ending{"Int", SIGINT}, Ending{"Hup", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

// An X server of the test's own, so that the test keeps its display. It
// claims its number as tools/with-display does: in a network namespace of
// its own Xvfb would take the first number whose abstract socket is free,
// and replace the socket file of another test's display of that number.
class XServer {
 public:
  XServer() {
    for (int tried = 0; tried < 900 && display_.empty(); ++tried) {
      const int n = 1000 + (getpid() + tried) % 900;
      const std::string lock = "/tmp/.tarvenna-display-" + std::to_string(n) + ".lock";
      if (access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) == 0) continue;
      if (mkdir(lock.c_str(), 0700) != 0) continue;
      std::ofstream(lock + "/pid") << getpid();
      lock_ = lock;
      number_ = n;
      display_ = ":" + std::to_string(n);
    }
    if (display_.empty()) throw std::runtime_error("every display from :1000 to :1899 is taken");
    // -noreset: left to itself Xvfb starts over when its last client goes,
    // and a program connecting in that moment is refused. -displayfd: it
    // writes its number there once it takes connections.
    int ready[2];
    if (!g_unix_open_pipe(ready, FD_CLOEXEC, nullptr)) throw std::runtime_error("no pipe for Xvfb");
    base::GRef<GSubprocessLauncher> launcher =
        base::GRef<GSubprocessLauncher>::Adopt(g_subprocess_launcher_new(static_cast<GSubprocessFlags>(
            G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE)));
    g_subprocess_launcher_take_fd(launcher.get(), ready[1], 3);
    base::GErrorOut error;
    server_ = base::GRef<GSubprocess>::Adopt(g_subprocess_launcher_spawn(
        launcher.get(), error, "Xvfb", display_.c_str(), "-displayfd", "3", "-noreset", "-screen", "0",
        "800x600x24", "-nolisten", "tcp", nullptr));
    launcher.reset();  // closes our copy of the pipe's end, so that its end is Xvfb's
    if (!server_) {
      close(ready[0]);
      throw std::runtime_error(std::string("Xvfb: ") + error->message);
    }
    std::string number;
    char c;
    while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (":" + number != display_) throw std::runtime_error("Xvfb did not start on " + display_);
  }
  // Killed, the server could not remove its socket and lock files: they
  // are ours to remove, or every run would leave a number taken.
  ~XServer() {
    Kill();
    if (!number_) return;
    std::filesystem::remove("/tmp/.X11-unix/X" + std::to_string(number_));
    std::filesystem::remove("/tmp/.X" + std::to_string(number_) + "-lock");
    std::filesystem::remove_all(lock_);
  }
  const std::string& Display() const { return display_; }
  void Kill() {
    if (!server_) return;
    g_subprocess_force_exit(server_.get());
    g_subprocess_wait(server_.get(), nullptr, nullptr);
    server_.reset();
  }

 private:
  base::GRef<GSubprocess> server_;
  int number_ = 0;
  std::string display_, lock_;
};

bool ShownOn(const std::string& display, const std::string& title) {
  try {
    testing::RunTool({"xwininfo", "-display", display, "-name", title});
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

TEST_F(DesktopGone, WithoutItsXServerTheProgramEndsSayingSo) {
  XServer x;
  ASSERT_NE(x.Display(), ":");
  environment.Set("DISPLAY", x.Display());
  testing::Program program;
  ASSERT_TRUE(RunUntil([&] { return ShownOn(x.Display(), kHomeCaption) || program.Ended(); }, 20s))
      << program.Stderr();
  ASSERT_FALSE(program.Ended()) << program.Stderr();

  x.Kill();
  ASSERT_TRUE(RunUntil([&] { return program.Ended(); }, 5s)) << "the program outlived its display";
  EXPECT_TRUE(program.ExitedWith(1)) << program.Stderr();
  const std::string said = "tarvenna: 与显示器 " + x.Display() + " 的连接已断开，Tarvenna 已结束。\n";
  EXPECT_NE(program.Stderr().find(said), std::string::npos) << program.Stderr();
}

}  // namespace
}  // namespace tarvenna
