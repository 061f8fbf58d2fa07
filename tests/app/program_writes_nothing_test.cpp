// The program as a user runs it on a desktop whose settings store is dconf
// (as the desktop's, not the tests' in-memory one): a download offered,
// the save dialog cancelled once and accepted once, the window closed.
// Afterwards the home directory, every user directory and the runtime
// directory hold nothing that was not there before, and the one file the
// user chose to save is where the user chose.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <glib.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>

#include "engine/page/messages.h"
#include "tests/app/session_bus.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/disk_snapshot.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/program.h"

namespace tarvenna {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::RunUntil;

constexpr char kPayload[] = "PK\x03\x04 not really a zip, but not a page either";
constexpr const char* kHomeCaption = "Tarvenna 主页 - Tarvenna";

using testing::Snapshot;
using testing::Written;

Snapshot Take(const std::vector<std::string>& places) { return testing::TakeSnapshot(places); }

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Listed(const std::string& title) {
  for (const testing::ListedWindow& window : testing::ListWindows())
    if (window.title == title) return true;
  return false;
}


// The desktop's list of recent files, as another program left it.
constexpr const char* kRecentList = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0" xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info">
  <bookmark href="file:///etc/hostname" added="2020-01-01T00:00:00Z" modified="2020-01-01T00:00:00Z"
            visited="2020-01-01T00:00:00Z">
    <info><metadata owner="http://freedesktop.org"><mime:mime-type type="text/plain"/>
      <bookmark:applications><bookmark:application name="gedit" exec="gedit %u" modified="2020-01-01T00:00:00Z"
        count="1"/></bookmark:applications></metadata></info>
  </bookmark>
</xbel>
)";

std::vector<std::string> RecentUris(const fs::path& list) {
  GBookmarkFile* file = g_bookmark_file_new();
  std::vector<std::string> uris;
  if (g_bookmark_file_load_from_file(file, list.c_str(), nullptr)) {
    gchar** all = g_bookmark_file_get_uris(file, nullptr);
    for (gchar** uri = all; *uri; ++uri) uris.push_back(*uri);
    g_strfreev(all);
  }
  g_bookmark_file_free(file);
  return uris;
}

// Without a list of recent files, or with one that other programs keep.
class ProgramWritesNothing : public ::testing::TestWithParam<bool> {};

TEST_P(ProgramWritesNothing, NotWithACancelledNorWithAnAcceptedSaveDialog) {
  const bool recent_list = GetParam();
  testing::HttpServer server;
  server.Handle("/report.zip", [](SoupServerMessage* message) {
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    soup_server_message_set_response(message, "application/zip", SOUP_MEMORY_STATIC, kPayload,
                                     sizeof kPayload - 1);
  });
  testing::FreshUserDirectories user;
  // dconf-service, started by the bus, writes the store into the user's
  // config directory: the one above.
  testing::SessionBus bus({"ca.desrt.dconf"});
  testing::Environment environment;
  environment.Set("DBUS_SESSION_BUS_ADDRESS", bus.Address());
  environment.Set("GSETTINGS_BACKEND", std::nullopt);
  // GTK 3.24.49 (Debian 13's) loses a GFile each time a file chooser shows
  // a folder: its path bar asks twice for the folder's parent and drops the
  // first answer. Debian's GTK has no names for its inner functions and the
  // loss happens in the main loop, so no suppression can single it out.
  // With that GTK this one run of the program goes without the leak check;
  // the other program tests, and Debian 12, keep it.
  if (const char* options = g_getenv("ASAN_OPTIONS"); options && !gtk_check_version(3, 24, 49))
    environment.Set("ASAN_OPTIONS", std::string(options) + ":detect_leaks=0");

  // The desktop's settings really are dconf, and a change to them really
  // lands on disk where this test looks.
  const fs::path store = fs::path(user.Config()) / "dconf";
  testing::RunTool({"gsettings", "set", "org.gtk.Settings.FileChooser", "show-hidden", "true"});
  ASSERT_TRUE(RunUntil([&] { return fs::exists(store / "user"); })) << "dconf is not the settings store here";
  fs::remove_all(store);
  // Every reader of the desktop's settings (the engine reads its proxy
  // settings) marks itself in dconf's flag file in the runtime directory,
  // which on a desktop the session's own programs have made long before;
  // a reader makes it here. The browser may touch it, not make it.
  const fs::path flags = fs::path(user.Runtime()) / "dconf" / "user";
  testing::RunTool({"gsettings", "get", "org.gtk.Settings.FileChooser", "show-hidden"});
  ASSERT_TRUE(fs::exists(flags));
  // The chooser opens in the download folder, here the home folder (the
  // fresh user directories name none), and the user only types a name:
  // typing a whole path has GTK 3's location completion read every folder
  // on the way, and its completion loses strings now and then.
  const fs::path target = fs::path(user.Home()) / "saved.zip";
  // Where ibus is installed GTK loads its input method module, which
  // watches the folder the ibus daemon leaves its address in, making it if
  // need be; on a desktop with ibus the daemon has made it long before.
  fs::create_directories(fs::path(user.Config()) / "ibus" / "bus");

  // GTK writes an existing list out again on ending, whatever a program
  // does; its entries stay as they were.
  const fs::path recent = fs::path(user.Data()) / "recently-used.xbel";
  if (recent_list) std::ofstream(recent) << kRecentList;

  const Snapshot before = Take(user.All());
  testing::Program program;
  ASSERT_TRUE(RunUntil([&] { return Listed(kHomeCaption) || program.Ended(); }, 20s)) << program.Stderr();
  ASSERT_FALSE(program.Ended()) << program.Stderr();
  const testing::ClientArea area = testing::ClientAreaOf(testing::ListedId(kHomeCaption));

  for (bool accept : {false, true}) {
    SCOPED_TRACE(accept ? "accepted" : "cancelled");
    testing::ClickAt({area.x + 430, area.y + 34});
    testing::PressKey("ctrl+a");
    testing::TypeText(server.HostPort("/report.zip"));
    testing::PressKey("Return");
    ASSERT_TRUE(RunUntil([] { return Listed(engine::messages::kSaveTitle); })) << "no save dialog";
    // The name box has the focus, the suggested name in it chosen.
    if (accept) {
      testing::PressKey("ctrl+a");
      testing::TypeText(target.filename().string());
      testing::PressKey("Return");
      ASSERT_TRUE(RunUntil([&] { return Contents(target) == std::string(kPayload, sizeof kPayload - 1); }))
          << "the download did not land where the user chose";
    } else {
      testing::PressKey("Escape");
    }
    ASSERT_TRUE(RunUntil([] { return !Listed(engine::messages::kSaveTitle); }));
  }

  testing::RunTool({"wmctrl", "-i", "-c", testing::ListedId(kHomeCaption)});
  ASSERT_TRUE(RunUntil([&] { return program.Ended(); }, 20s)) << "the program outlived its window";
  EXPECT_TRUE(program.ExitedWith(0)) << program.Stderr();
  EXPECT_TRUE(program.Complaints().empty()) << program.Stderr();

  for (const std::string& path : Written(before, Take(user.All()))) {
    const bool rewritten_list = recent_list && path.rfind(recent.string() + " ", 0) == 0;
    const bool download = path.rfind(target.string() + " ", 0) == 0;
    if (path.rfind(flags.string() + " ", 0) != 0 && !rewritten_list && !download)
      ADD_FAILURE() << "left behind: " << path;
  }
  if (recent_list) {
    EXPECT_EQ(RecentUris(recent), std::vector<std::string>{"file:///etc/hostname"}) << Contents(recent);
  }
  // The download alone, no part of it under another name.
  std::vector<fs::path> saved;
  for (const auto& entry : fs::directory_iterator(user.Home()))
    if (entry.path().filename().string().rfind("saved", 0) == 0) saved.push_back(entry.path());
  EXPECT_EQ(saved, std::vector<fs::path>{target});
}

INSTANTIATE_TEST_SUITE_P(RecentList, ProgramWritesNothing, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Kept" : "None"; });

}  // namespace
}  // namespace tarvenna
