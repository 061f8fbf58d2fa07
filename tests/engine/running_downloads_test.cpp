// A download while it runs and as it ends, from servers of the test's own
// that misbehave as real ones do: its notice over the page says what has
// arrived and lets the user stop it, closing its window stops it, and a
// body the server cuts off is a failure that leaves no file behind.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/page/messages.h"
#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/downloads.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/raw_server.h"
#include "tests/support/widgets.h"
#include "window/browser_window.h"

namespace tarvenna {
namespace {

namespace fs = std::filesystem;
using testing::RawServer;
using testing::RunUntil;

constexpr const char* kType = "application/octet-stream";

std::string Bytes(std::size_t count) { return std::string(count, 'x'); }

// A window on the home page of the test's own.
class RunningDownloads : public ::testing::Test {
 protected:
  RunningDownloads() {
    home.TitledPage("/home", "Home");
    window.Show();
    EXPECT_TRUE(RunUntil([&] { return testing::Shows(window, "Home - Tarvenna"); }));
  }
  ~RunningDownloads() override { EXPECT_TRUE(testing::CloseAll()); }

  // Goes to path on server and saves what comes as name in the folder.
  void Download(const std::string& path, const std::string& name) {
    window.WebBrowser1().Navigate(server.Url(path));
    testing::SaveAs(folder.Path(), name);
  }

  testing::HttpServer home;
  RawServer server;
  testing::TempFolder folder{"running"};
  engine::WebKitEngine engine{{home.Url("/home")}};
  testing::DownloadRecorder downloads{engine.Context()};
  window::BrowserWindow& window = window::BrowserWindow::Create(engine);
};

// The notice lies at the top of the page, within what the user sees and
// clear of the window's own controls.
void ExpectOverThePage(window::BrowserWindow& window, GtkWidget* notice) {
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(notice, window.Form().widget(), 0, 0, &x, &y);
  const toolkit::Rect page = window.Form().ChildRect(window.WebBrowser1().Widget());
  const int width = gtk_widget_get_allocated_width(notice), height = gtk_widget_get_allocated_height(notice);
  EXPECT_GE(x, page.x);
  EXPECT_LE(x + width, std::min(page.x + page.width, window.Form().Width()));
  EXPECT_GT(y, page.y);
  EXPECT_LT(y, page.y + 40) << "not at the top of the page";
  EXPECT_LT(y + height, page.y + page.height);
}

struct Progress {
  const char* name;
  std::string head_framing;  // how the server says the body ends
  std::string sent;          // what of the body it sends, before it holds
  std::string rest;          // what it sends when told to end
  const char* shown;         // what has arrived, as the notice says it
  std::uintmax_t whole;      // the size of the file saved
};

void PrintTo(const Progress& p, std::ostream* out) { *out << p.name; }

class DownloadProgress : public RunningDownloads, public ::testing::WithParamInterface<Progress> {};

// While it runs: the name, what has arrived (of the whole, when the server
// said how much that is) and 取消, until the end; then 已下载 for a few
// seconds; the same in either language.
TEST_P(DownloadProgress, ShownWhileItRunsUntilItEnds) {
  const Progress& p = GetParam();
  server.Answer("/big.bin", testing::ResponseHead(kType, "big.bin", p.head_framing) + p.sent, RawServer::Then::kHold);
  Download("/big.bin", "大文件.bin");
  const std::string running = std::string(engine::messages::kDownloading) + "大文件.bin " + p.shown;
  ASSERT_TRUE(RunUntil([&] { return testing::NoticeText(window) == running; }))
      << "\"" << testing::NoticeText(window) << "\", not \"" << running << "\"";
  const auto notices = testing::DownloadNotices(window);
  ASSERT_EQ(notices.size(), 1u);
  ASSERT_NE(notices[0].stop, nullptr) << "nothing to stop it with";
  EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(notices[0].stop)), std::string(engine::messages::kStopDownload));
  ExpectOverThePage(window, notices[0].line);
  testing::Screenshot(std::string("download-running-") + p.name);

  server.SendOnHeld(p.rest, RawServer::Then::kClose);
  const std::string saved = std::string(engine::messages::kDownloaded) + "大文件.bin";
  ASSERT_TRUE(RunUntil([&] { return testing::NoticeText(window) == saved; }))
      << "\"" << testing::NoticeText(window) << "\"";
  EXPECT_EQ(testing::DownloadNotices(window)[0].stop, nullptr) << "取消 stayed after the end";
  EXPECT_EQ(testing::FilesUnder(folder.Path()), std::vector<fs::path>{folder.Path() / "大文件.bin"});
  EXPECT_EQ(fs::file_size(folder.Path() / "大文件.bin"), p.whole);
  EXPECT_TRUE(RunUntil([&] { return testing::NoticeText(window).empty(); })) << "the notice stayed";
}

INSTANTIATE_TEST_SUITE_P(
    Servers, DownloadProgress,
    ::testing::Values(Progress{"OfAKnownWhole", "Content-Length: 10000000\r\n", Bytes(1234567),
                               Bytes(10000000 - 1234567), "1.2 MB / 10 MB", 10000000},
                      Progress{"OfAnUnknownWhole", "Transfer-Encoding: chunked\r\n",
                               testing::Chunk(Bytes(1234567)), testing::Chunk(Bytes(5)) + "0\r\n\r\n", "1.2 MB", 1234572}),
    [](const auto& info) { return std::string(info.param.name); });

// A body without end, from a server that never stops sending: so many
// bytes, at the pace of a slow line, with no length declared.
constexpr const char* kEndless = "Connection: close\r\n";

// Stopped by its 取消, clicked: the server is let go, nothing is left in
// the folder, and the notice goes without a word.
TEST_F(RunningDownloads, StoppedByItsButton) {
  server.Answer("/endless.bin", testing::ResponseHead(kType, "endless.bin", kEndless), RawServer::Then::kSendForever);
  Download("/endless.bin", "endless.bin");
  ASSERT_TRUE(RunUntil([&] {
    const auto notices = testing::DownloadNotices(window);
    return notices.size() == 1 && notices[0].stop && downloads.Last() && downloads.Last()->received > 100000;
  })) << "\"" << testing::NoticeText(window) << "\"";
  testing::ClickAt(testing::OnScreen(testing::DownloadNotices(window)[0].stop));
  ASSERT_TRUE(RunUntil([&] { return downloads.Last()->finished; })) << "取消 did not stop it";
  EXPECT_TRUE(downloads.Last()->cancelled);
  EXPECT_TRUE(RunUntil([&] { return server.OpenConnections() == 0; })) << "the server is still sending";
  EXPECT_TRUE(RunUntil([&] { return testing::FilesUnder(folder.Path()).empty(); }))
      << testing::FilesUnder(folder.Path()).front();
  EXPECT_EQ(testing::NoticeText(window), "");
}

// Closing the window that started it stops it: no download writes on with
// no window left to show it.
TEST_F(RunningDownloads, StoppedWithItsWindow) {
  server.Answer("/endless.bin", testing::ResponseHead(kType, "endless.bin", kEndless), RawServer::Then::kSendForever);
  Download("/endless.bin", "endless.bin");
  ASSERT_TRUE(RunUntil([&] { return downloads.Last() && downloads.Last()->received > 100000; }));
  window.Close();
  ASSERT_TRUE(RunUntil([&] { return downloads.Last()->finished; })) << "it went on without its window";
  EXPECT_TRUE(downloads.Last()->cancelled);
  EXPECT_TRUE(RunUntil([&] { return server.OpenConnections() == 0; })) << "the server is still sending";
  EXPECT_TRUE(RunUntil([&] { return testing::FilesUnder(folder.Path()).empty(); }))
      << testing::FilesUnder(folder.Path()).front();
}

// At the window's other sizes, restored (its small size of the start) and
// 800 wide, the running notice stays over what the user sees of the page,
// and its 取消 still stops the download.
TEST_F(RunningDownloads, SeenAndStoppedAtEverySize) {
  server.Answer("/endless.bin", testing::ResponseHead(kType, "endless.bin", kEndless), RawServer::Then::kSendForever);
  Download("/endless.bin", "endless.bin");
  ASSERT_TRUE(RunUntil([&] { return downloads.Last() && downloads.Last()->received > 100000; }));
  const struct {
    const char* name;
    std::function<void()> make;
    int width;
  } sizes[] = {
      {"restored", [&] { gtk_window_unmaximize(testing::GtkWindowOf(window)); }, 312},
      {"800-wide", [&] { gtk_window_resize(testing::GtkWindowOf(window), 800, 560); }, 800},
  };
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.name);
    size.make();
    ASSERT_TRUE(RunUntil([&] {
      const auto notices = testing::DownloadNotices(window);
      return window.Form().Width() == size.width && notices.size() == 1 && notices[0].stop &&
             gtk_widget_get_allocated_width(notices[0].line) > 1;
    }));
    ExpectOverThePage(window, testing::DownloadNotices(window)[0].line);
    testing::Screenshot(std::string("download-running-") + size.name);
  }
  testing::ClickAt(testing::OnScreen(testing::DownloadNotices(window)[0].stop));
  ASSERT_TRUE(RunUntil([&] { return downloads.Last()->finished; })) << "取消 did not stop it";
  EXPECT_TRUE(downloads.Last()->cancelled);
  EXPECT_TRUE(RunUntil([&] { return testing::FilesUnder(folder.Path()).empty(); }));
}

struct Cut {
  const char* name;
  std::string framing;  // how the server says the body ends
  std::string sent;     // what of the body comes before the server closes
};

void PrintTo(const Cut& c, std::ostream* out) { *out << c.name; }

class CutOff : public RunningDownloads, public ::testing::WithParamInterface<Cut> {};

// The server closes the connection 300 kB into a body it declared far
// longer: the download has failed, says so, and leaves no file, under its
// name or another.
TEST_P(CutOff, HasFailedAndLeavesNoFile) {
  const Cut& c = GetParam();
  server.Answer("/cut.bin", testing::ResponseHead(kType, "cut.bin", c.framing) + c.sent, RawServer::Then::kHold);
  Download("/cut.bin", "cut.bin");
  ASSERT_TRUE(RunUntil([&] { return downloads.Last() && downloads.Last()->received == 300000; }))
      << (downloads.Last() ? downloads.Last()->received : 0) << " bytes arrived";
  server.SendOnHeld("", RawServer::Then::kClose);
  ASSERT_TRUE(RunUntil([&] { return downloads.Last()->finished; }));
  const std::string failed = std::string(engine::messages::kDownloadFailed) + "cut.bin";
  EXPECT_TRUE(RunUntil([&] { return testing::NoticeText(window) == failed; }))
      << "\"" << testing::NoticeText(window) << "\"";
  EXPECT_EQ(testing::FilesUnder(folder.Path()), std::vector<fs::path>{});
}

INSTANTIATE_TEST_SUITE_P(
    Servers, CutOff,
    ::testing::Values(Cut{"Sized", "Content-Length: 10000000\r\n", Bytes(300000)},
                      Cut{"SizedWithConnectionClose", "Content-Length: 10000000\r\nConnection: close\r\n",
                          Bytes(300000)},
                      // In the middle of a chunk of 10 MB.
                      Cut{"Chunked", "Transfer-Encoding: chunked\r\n", "989680\r\n" + Bytes(300000)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvenna
