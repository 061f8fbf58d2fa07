// Web content runs caged: the web process that shows a page lives in its
// own mount and process namespaces, and does not see the user's home.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/processes.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"

namespace tarvenna {
namespace {

using testing::RunUntil;

TEST(Sandbox, ThePageRunsInItsOwnNamespacesAndCannotSeeTheHome) {
  // Something private of the user's, which no page may read.
  const std::filesystem::path home = std::getenv("HOME");
  const std::filesystem::path note = home / "tarvenna-sandbox-note.txt";
  std::ofstream(note) << "private\n";

  testing::HttpServer server;
  server.TitledPage("/home", "首页");
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  window::BrowserWindow& window = window::BrowserWindow::Create(engine);
  window.Show();
  ASSERT_TRUE(RunUntil([&] { return testing::Shows(window, "首页 - Tarvenna"); })) << window.Caption();

  const std::vector<pid_t> web = testing::WebProcesses();
  ASSERT_FALSE(web.empty()) << "no web process found below the test";
  for (pid_t pid : web) {
    SCOPED_TRACE("web process " + std::to_string(pid));
    for (const char* kind : {"mnt", "pid"}) {
      const std::string theirs = testing::Namespace(pid, kind);
      ASSERT_FALSE(theirs.empty()) << kind;
      EXPECT_NE(theirs, testing::Namespace(getpid(), kind)) << kind;
      std::cout << "[ sandbox  ] web process " << pid << " " << theirs << ", the browser's "
                << testing::Namespace(getpid(), kind) << "\n";
    }
    // Its view of the file system, through the kernel: the system is
    // there, the home is not.
    const auto root = std::filesystem::path("/proc/" + std::to_string(pid) + "/root");
    std::error_code error;
    EXPECT_TRUE(std::filesystem::exists(root / "usr/lib", error)) << "cannot look into the web process";
    EXPECT_FALSE(std::filesystem::exists(root / note.relative_path(), error)) << root / note.relative_path();
  }
  EXPECT_TRUE(std::filesystem::exists(note));
  std::filesystem::remove(note);
  EXPECT_TRUE(testing::CloseAll());
}

}  // namespace
}  // namespace tarvenna
