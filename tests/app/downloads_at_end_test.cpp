// The program ending while a download runs, from a server that never stops
// sending: whether its last window is closed or a signal asks it to end,
// the download stops with it, no part of the file is left (neither the
// empty file under the chosen name nor the partial one beside it), and
// the terminal says which download was cut short, and nothing else.

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/page/messages.h"
#include "tests/app/session_bus.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/downloads.h"
#include "tests/support/main_loop.h"
#include "tests/support/processes.h"
#include "tests/support/program.h"
#include "tests/support/raw_server.h"

namespace tarvenna {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::RawServer;
using testing::RunUntil;

constexpr const char* kHomeCaption = "Tarvenna 主页 - Tarvenna";



std::uintmax_t SizeOf(const fs::path& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  return error ? 0 : size;
}

struct Ending {
  const char* name;
  int signal;  // 0: the last window is closed
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class DownloadAtTheEnd : public ::testing::TestWithParam<Ending> {
 protected:
  DownloadAtTheEnd() { environment.Set("DBUS_SESSION_BUS_ADDRESS", bus.Address()); }

  testing::SessionBus bus{{}};
  testing::FreshUserDirectories user;
  testing::Environment environment;
};

TEST_P(DownloadAtTheEnd, StopsItAndLeavesNoPartOfIt) {
  RawServer server;
  server.Answer("/endless.bin",
                testing::ResponseHead("application/octet-stream", "endless.bin", "Connection: close\r\n"),
                RawServer::Then::kSendForever);
  testing::Program program;
  ASSERT_TRUE(RunUntil([&] { return !testing::ListedId(kHomeCaption).empty() || program.Ended(); }, 20s))
      << program.Stderr();
  ASSERT_FALSE(program.Ended()) << program.Stderr();
  const std::string window = testing::ListedId(kHomeCaption);
  const testing::ClientArea area = testing::ClientAreaOf(window);

  // Typed into the address box; saved under the name offered, in the
  // folder the chooser opens in: the home folder, as the fresh user
  // directories name no download folder.
  testing::ClickAt({area.x + 430, area.y + 34});
  testing::PressKey("ctrl+a");
  testing::TypeText(server.HostPort("/endless.bin"));
  testing::PressKey("Return");
  ASSERT_TRUE(RunUntil([] { return !testing::ListedId(engine::messages::kSaveTitle).empty(); })) << "no save dialog";
  testing::PressKey("Return");
  const fs::path file = fs::path(user.Home()) / "endless.bin";
  ASSERT_TRUE(RunUntil([&] { return SizeOf(file.string() + ".wkdownload") > 200000; }))
      << "the download did not run; standard error:\n" << program.Stderr();
  ASSERT_TRUE(fs::exists(file));

  if (GetParam().signal) {
    const pid_t pid = testing::ProgramPid();
    ASSERT_NE(pid, 0);
    kill(pid, GetParam().signal);
  } else {
    testing::RunTool({"wmctrl", "-i", "-c", window});
  }
  ASSERT_TRUE(RunUntil([&] { return program.Ended(); }, 20s)) << "the program did not end";
  EXPECT_TRUE(program.ExitedWith(GetParam().signal ? 128 + GetParam().signal : 0)) << program.Stderr();
  EXPECT_EQ(testing::FilesUnder(user.Home()), std::vector<fs::path>{}) << "left behind";
  EXPECT_TRUE(RunUntil([&] { return server.OpenConnections() == 0; })) << "the server is still sending";
  EXPECT_EQ(program.Complaints(),
            std::vector<std::string>{std::string("tarvenna: ") + engine::messages::kDownloadCutShort + "endless.bin"})
      << program.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Endings, DownloadAtTheEnd,
                         ::testing::Values(Ending{"LastWindowClosed", 0}, Ending{"Term", SIGTERM},
                                           Ending{"Int", SIGINT}, Ending{"Hup", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvenna
