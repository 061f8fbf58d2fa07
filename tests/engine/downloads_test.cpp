// A response the browser cannot show is saved only where the user says,
// and nowhere when the user cancels; and a page cannot ask where to save
// one file after another without the user's click.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/page/messages.h"
#include "engine/webkit_engine.h"
#include "tests/support/file_chooser.h"
#include "tests/support/browsing.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/downloads.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/widgets.h"
#include "window/browser_window.h"

namespace tarvenna {
namespace {

namespace fs = std::filesystem;
using testing::RunUntil;

constexpr char kPayload[] = "PK\x03\x04 not really a zip, but not a page either";
// The notice lies at the top of the page, within what the user sees and
// clear of the window's own controls.
void ExpectOverThePage(window::BrowserWindow& window, GtkWidget* notice) {
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(notice, window.Form().widget(), 0, 0, &x, &y);
  const toolkit::Rect page = window.Form().ChildRect(window.WebBrowser1().Widget());
  const toolkit::Rect status = window.Form().ChildRect(window.StatusBar1());
  const int width = gtk_widget_get_allocated_width(notice), height = gtk_widget_get_allocated_height(notice);
  EXPECT_GE(x, page.x);
  EXPECT_LE(x + width, std::min(page.x + page.width, window.Form().Width()));
  EXPECT_GT(y, page.y);
  EXPECT_LT(y + height, std::min(page.y + page.height, status.y));
  EXPECT_LT(y, page.y + 40) << "not at the top of the page";
}

using testing::FilesUnder;
using testing::NoticeText;

// The line of the only notice on screen.
GtkWidget* NoticeLine(window::BrowserWindow& window) {
  const auto notices = testing::DownloadNotices(window);
  return notices.size() == 1 ? notices[0].line : nullptr;
}

struct Case {
  const char* name;
  bool attachment;  // Content-Disposition: attachment, or just a type no page can be
  bool accept;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class Downloads : public ::testing::TestWithParam<Case> {};

TEST_P(Downloads, SavedOnlyWhereTheUserChose) {
  const Case& c = GetParam();
  testing::HttpServer server;
  server.TitledPage("/home", "Home");
  server.Handle("/file", [&](SoupServerMessage* message) {
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    if (c.attachment)
      soup_message_headers_append(soup_server_message_get_response_headers(message), "Content-Disposition",
                                  "attachment; filename=\"report.zip\"");
    soup_server_message_set_response(message, c.attachment ? "text/plain" : "application/zip", SOUP_MEMORY_COPY,
                                     kPayload, sizeof kPayload - 1);
  });
  const fs::path chosen_dir = fs::temp_directory_path() / ("tarvenna-save-" + std::to_string(getpid()));
  fs::create_directories(chosen_dir);
  const fs::path home = g_get_home_dir();
  const fs::path data = g_get_user_data_dir();
  const auto files_before = FilesUnder(data);

  engine::WebKitEngine engine({server.Url("/home")});
  auto& window = window::BrowserWindow::Create(engine);
  window.Show();
  ASSERT_TRUE(RunUntil([&] { return window.Caption() == "Home - Tarvenna"; }));
  window.WebBrowser1().Navigate(server.Url("/file"));

  ASSERT_TRUE(RunUntil([] { return testing::OpenChooser() != nullptr; })) << "no file chooser was shown";
  GtkWidget* chooser = testing::OpenChooser();
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(chooser)), testing::GtkWindowOf(window));
  ASSERT_TRUE(RunUntil([&] { return testing::HasReadItsFolder(chooser); }));
  // Nothing is written while the user is still choosing.
  EXPECT_EQ(FilesUnder(chosen_dir).size(), 0u);
  EXPECT_EQ(FilesUnder(data), files_before);

  const fs::path target = chosen_dir / "saved.zip";
  if (c.accept) {
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), chosen_dir.c_str());
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), "saved.zip");
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    ASSERT_TRUE(RunUntil([&] {
      std::ifstream in(target, std::ios::binary);
      std::stringstream got;
      got << in.rdbuf();
      return got.str() == std::string(kPayload, sizeof kPayload - 1);
    })) << "the download did not land where the user chose";
    // Said over the page, and gone again without the user doing anything.
    EXPECT_TRUE(RunUntil([&] { return NoticeText(window) == std::string(engine::messages::kDownloaded) + "saved.zip"; }))
        << "no notice of the download: \"" << NoticeText(window) << "\"";
    if (GtkWidget* notice = NoticeLine(window)) ExpectOverThePage(window, notice);
    testing::Screenshot(std::string("download-") + c.name);
    EXPECT_TRUE(RunUntil([&] { return NoticeText(window).empty(); })) << "the notice stayed";
  } else {
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    // A cancelled download says nothing: the user knows.
    EXPECT_FALSE(RunUntil([&] { return !NoticeText(window).empty(); }, std::chrono::milliseconds(500)))
        << "a cancelled download was noticed: " << NoticeText(window);
  }
  EXPECT_TRUE(RunUntil([] { return testing::OpenChooser() == nullptr; }));
  std::vector<fs::path> expected;
  if (c.accept) expected.push_back(target);
  EXPECT_EQ(FilesUnder(chosen_dir), expected);
  // Accepting a chooser puts the chosen file on the desktop's list of
  // recent files, as GTK does for every program; nothing else may appear.
  auto data_after = FilesUnder(data);
  if (c.accept) std::erase(data_after, data / "recently-used.xbel");
  EXPECT_EQ(data_after, files_before) << "something was saved behind the user's back";
  EXPECT_FALSE(fs::exists(home / "Downloads" / "report.zip"));

  gtk_widget_hide(window.widget());
  testing::RunFor(std::chrono::milliseconds(100));
  fs::remove_all(chosen_dir);
}

INSTANTIATE_TEST_SUITE_P(Responses, Downloads,
                         ::testing::Values(Case{"AttachmentSaved", true, true}, Case{"AttachmentCancelled", true, false},
                                           Case{"UnshownTypeSaved", false, true},
                                           Case{"UnshownTypeCancelled", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// GTK's chooser cancelled while it still reads its folder warns later from
// the reading it left behind (with a person's quick Cancel too): it reads
// first, as above.
void CancelChooser() {
  GtkWidget* chooser = testing::OpenChooser();
  ASSERT_TRUE(RunUntil([&] { return testing::HasReadItsFolder(chooser); }));
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
}

// Counts every file chooser that comes on screen.
class ChoosersShown {
 public:
  ChoosersShown() : map_(g_signal_lookup("map", GTK_TYPE_WIDGET)) {
    hook_ = g_signal_add_emission_hook(map_, 0, Mapped, this, nullptr);
  }
  ~ChoosersShown() { g_signal_remove_emission_hook(map_, hook_); }
  ChoosersShown(const ChoosersShown&) = delete;
  ChoosersShown& operator=(const ChoosersShown&) = delete;
  int count = 0;

 private:
  static gboolean Mapped(GSignalInvocationHint*, guint, const GValue* params, gpointer self) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(g_value_get_object(&params[0]))) ++static_cast<ChoosersShown*>(self)->count;
    return TRUE;
  }
  guint map_;
  gulong hook_;
};

// Ten frames that each answer "attachment", with no click: one question
// at most, the other nine downloads cancelled. The user's click on a link
// to a file may ask once more, and so may the user's own going to one.
TEST(DownloadQuestions, AtMostOnePerPageWithoutAClick) {
  testing::HttpServer server;
  server.TitledPage("/home", "Home");
  int files_asked = 0;
  server.Handle("/file", [&](SoupServerMessage* message) {
    ++files_asked;
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    soup_message_headers_append(soup_server_message_get_response_headers(message), "Content-Disposition",
                                "attachment; filename=\"report.zip\"");
    soup_server_message_set_response(message, "application/zip", SOUP_MEMORY_COPY, kPayload, sizeof kPayload - 1);
  });
  std::string frames;
  for (int i = 0; i < 10; ++i) frames += "<iframe src='/file?" + std::to_string(i) + "'></iframe>";
  server.Page("/frames", "<!DOCTYPE html><title>Frames</title>" + frames +
                             "<a href='/file?click' style='position:fixed;inset:0;display:block'>file</a>");

  ChoosersShown shown;
  engine::WebKitEngine engine({server.Url("/home")});
  // Each download the engine refuses ends as cancelled.
  int cancelled = 0;
  testing::CountCancelledDownloads(engine.Context(), &cancelled);
  auto& window = window::BrowserWindow::Create(engine);
  window.Show();
  ASSERT_TRUE(RunUntil([&] { return window.Caption() == "Home - Tarvenna"; }));
  window.WebBrowser1().Navigate(server.Url("/frames"));
  ASSERT_TRUE(RunUntil([&] { return files_asked == 10 && testing::Shows(window, "Frames - Tarvenna"); }))
      << files_asked << " of the frames' files asked for";
  EXPECT_TRUE(RunUntil([&] { return cancelled == 9; })) << cancelled << " of nine cancelled";
  ASSERT_TRUE(RunUntil([] { return testing::OpenChooser() != nullptr; })) << "no question at all";
  EXPECT_EQ(shown.count, 1);
  CancelChooser();
  ASSERT_TRUE(RunUntil([] { return testing::OpenChooser() == nullptr; }));

  testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget()));
  EXPECT_TRUE(RunUntil([] { return testing::OpenChooser() != nullptr; })) << "the user's own click asked nothing";
  EXPECT_EQ(files_asked, 11);
  EXPECT_EQ(shown.count, 2);
  CancelChooser();
  ASSERT_TRUE(RunUntil([] { return testing::OpenChooser() == nullptr; }));

  // And so may a file the user goes to, the page staying as it is.
  window.WebBrowser1().Navigate(server.Url("/file?typed"));
  EXPECT_TRUE(RunUntil([] { return testing::OpenChooser() != nullptr; })) << "the address the user gave asked nothing";
  EXPECT_EQ(shown.count, 3);
  CancelChooser();
  EXPECT_TRUE(testing::CloseAll());
}


// Where the chooser opens: the user's download folder as the desktop
// names it in user-dirs.dirs, or the home folder when it names none or the
// folder is not there. GLib reads the file once; the test writes it and
// has it read anew.
struct Folder {
  const char* name;
  const char* line;  // in user-dirs.dirs, or null for no file
  bool made;         // the folder it names exists
  bool home;         // the chooser opens in the home folder
};

void PrintTo(const Folder& f, std::ostream* out) { *out << f.name; }

class ChooserFolder : public ::testing::TestWithParam<Folder> {};

TEST_P(ChooserFolder, OpensInTheDownloadFolderOrElseAtHome) {
  const Folder& f = GetParam();
  const fs::path home = g_get_home_dir();
  const fs::path downloads = home / "下载";
  const fs::path dirs = fs::path(g_get_user_config_dir()) / "user-dirs.dirs";
  fs::create_directories(dirs.parent_path());
  if (f.line) std::ofstream(dirs) << f.line << "\n";
  if (f.made) fs::create_directories(downloads);
  g_reload_user_special_dirs_cache();

  testing::HttpServer server;
  server.TitledPage("/home", "Home");
  server.Handle("/file", [&](SoupServerMessage* message) {
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    soup_message_headers_append(soup_server_message_get_response_headers(message), "Content-Disposition",
                                "attachment; filename=\"report.zip\"");
    soup_server_message_set_response(message, "application/zip", SOUP_MEMORY_COPY, kPayload, sizeof kPayload - 1);
  });
  engine::WebKitEngine engine({server.Url("/home")});
  auto& window = window::BrowserWindow::Create(engine);
  window.Show();
  ASSERT_TRUE(RunUntil([&] { return testing::Shows(window, "Home - Tarvenna"); }));
  window.WebBrowser1().Navigate(server.Url("/file"));
  ASSERT_TRUE(RunUntil([] { return testing::OpenChooser() != nullptr; })) << "no file chooser was shown";
  GtkWidget* chooser = testing::OpenChooser();
  ASSERT_TRUE(RunUntil([&] { return testing::HasReadItsFolder(chooser); }));
  char* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser));
  char* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(chooser));
  EXPECT_EQ(std::string(folder ? folder : ""), (f.home ? home : downloads).string());
  EXPECT_EQ(std::string(name ? name : ""), "report.zip");
  g_free(folder);
  g_free(name);
  testing::Screenshot(std::string("chooser-") + f.name);
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
  EXPECT_TRUE(testing::CloseAll());
  EXPECT_FALSE(fs::exists(downloads / "report.zip"));
  fs::remove(dirs);
  fs::remove_all(downloads);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, ChooserFolder,
    ::testing::Values(Folder{"Named", "XDG_DOWNLOAD_DIR=\"$HOME/下载\"", true, false},
                      Folder{"NamedButGone", "XDG_DOWNLOAD_DIR=\"$HOME/下载\"", false, true},
                      Folder{"NoneNamed", nullptr, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A file whose server promises 100,000 bytes, sends 4,096 (enough for
// the engine to look at what kind of file it is) and holds the rest back
// until it is told to end the connection.
class BrokenDownload {
 public:
  explicit BrokenDownload(testing::HttpServer& server) {
    server.Handle("/big", [this](SoupServerMessage* message) {
      soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
      SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
      soup_message_headers_set_content_length(headers, 100000);
      soup_message_headers_set_content_type(headers, "application/zip", nullptr);
      soup_message_headers_append(headers, "Content-Disposition", "attachment; filename=\"big.zip\"");
      const std::string start = kPayload + std::string(4096 - (sizeof kPayload - 1), 'x');
      soup_message_body_append(soup_server_message_get_response_body(message), SOUP_MEMORY_COPY, start.data(),
                               start.size());
      held_ = static_cast<SoupServerMessage*>(g_object_ref(message));
    });
  }
  ~BrokenDownload() { End(); }
  BrokenDownload(const BrokenDownload&) = delete;
  BrokenDownload& operator=(const BrokenDownload&) = delete;

  // The connection closes in the middle of the file.
  void End() {
    if (!held_) return;
    GIOStream* connection = soup_server_message_steal_connection(held_);
    g_io_stream_close(connection, nullptr, nullptr);
    g_object_unref(connection);
    g_object_unref(held_);
    held_ = nullptr;
  }

 private:
  SoupServerMessage* held_ = nullptr;
};

// Saves the chooser's file as name in dir.
void Accept(const fs::path& dir, const char* name) {
  GtkWidget* chooser = testing::OpenChooser();
  ASSERT_TRUE(RunUntil([&] { return testing::HasReadItsFolder(chooser); }));
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), dir.c_str());
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), name);
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
}

// The server ending the connection halfway: the page says the download
// failed, by the name the user gave it (a right-to-left override in it
// shown as a mark, where it would turn the browser's words around), and
// then says no more.
TEST(DownloadNotices, AFailedDownloadSaysSo) {
  testing::HttpServer server;
  server.TitledPage("/home", "Home");
  BrokenDownload broken(server);
  const fs::path dir = fs::temp_directory_path() / ("tarvenna-failed-" + std::to_string(getpid()));
  fs::create_directories(dir);
  engine::WebKitEngine engine({server.Url("/home")});
  auto& window = window::BrowserWindow::Create(engine);
  window.Show();
  ASSERT_TRUE(RunUntil([&] { return testing::Shows(window, "Home - Tarvenna"); }));
  const std::string status = window.StatusBar1().Text();
  window.WebBrowser1().Navigate(server.Url("/big"));
  ASSERT_TRUE(RunUntil([] { return testing::OpenChooser() != nullptr; })) << "no file chooser was shown";
  Accept(dir, "大文件\u202Egpj.zip");
  ASSERT_TRUE(RunUntil([] { return testing::OpenChooser() == nullptr; }));
  EXPECT_TRUE(RunUntil([&] {
    return NoticeText(window) == std::string(engine::messages::kDownloading) + "大文件\uFFFDgpj.zip 4.0 KB / 100 KB";
  })) << "not told while it runs: \"" << NoticeText(window) << "\"";
  broken.End();
  EXPECT_TRUE(RunUntil([&] {
    return NoticeText(window) == std::string(engine::messages::kDownloadFailed) + "大文件\uFFFDgpj.zip";
  })) << "no notice of the failure: \"" << NoticeText(window) << "\"";
  if (GtkWidget* notice = NoticeLine(window)) ExpectOverThePage(window, notice);
  testing::Screenshot("download-failed");
  EXPECT_EQ(window.StatusBar1().Text(), status) << "the status line was written";
  EXPECT_TRUE(RunUntil([&] { return NoticeText(window).empty(); })) << "the notice stayed";
  EXPECT_TRUE(testing::CloseAll());
  fs::remove_all(dir);
}

// A download whose window has closed (which stops it) ends after the
// window has gone: it tells no one, and brings nothing down.
TEST(DownloadNotices, AWindowClosedMeanwhileHearsNothing) {
  testing::HttpServer server;
  server.TitledPage("/home", "Home");
  BrokenDownload broken(server);
  const fs::path dir = fs::temp_directory_path() / ("tarvenna-closed-" + std::to_string(getpid()));
  fs::create_directories(dir);
  engine::WebKitEngine engine({server.Url("/home")});
  // How the download ended, as WebKit tells it.
  bool ended = false;
  g_signal_connect(engine.Context(), "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer flag) {
                     g_signal_connect(download, "finished",
                                      G_CALLBACK(+[](WebKitDownload*, gpointer f) { *static_cast<bool*>(f) = true; }),
                                      flag);
                   }),
                   &ended);
  auto& window = window::BrowserWindow::Create(engine);
  window.Show();
  ASSERT_TRUE(RunUntil([&] { return testing::Shows(window, "Home - Tarvenna"); }));
  window.WebBrowser1().Navigate(server.Url("/big"));
  ASSERT_TRUE(RunUntil([] { return testing::OpenChooser() != nullptr; })) << "no file chooser was shown";
  Accept(dir, "big.zip");
  ASSERT_TRUE(RunUntil([] { return testing::OpenChooser() == nullptr; }));
  ASSERT_TRUE(testing::CloseAll());
  broken.End();
  EXPECT_TRUE(RunUntil([&] { return ended; })) << "the download never ended";
  testing::RunFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(testing::BrowserWindows().empty());
  fs::remove_all(dir);
}

// What the chooser offers as the file's name, where the server gave none
// a file can have: "下载" with the extension of the file's type, which the
// user can save under at once.
struct Unnamed {
  const char* name;
  const char* disposition;  // null for none
  const char* path;
  const char* type;
  const char* offered;
};

void PrintTo(const Unnamed& u, std::ostream* out) { *out << u.name; }

class UnnamedDownload : public ::testing::TestWithParam<Unnamed> {};

TEST_P(UnnamedDownload, IsOfferedAsDownloadWithItsTypesExtension) {
  const Unnamed& u = GetParam();
  testing::HttpServer server;
  server.TitledPage("/home", "Home");
  server.Handle(u.path, [&](SoupServerMessage* message) {
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    if (u.disposition)
      soup_message_headers_append(soup_server_message_get_response_headers(message), "Content-Disposition",
                                  u.disposition);
    soup_server_message_set_response(message, u.type, SOUP_MEMORY_COPY, kPayload, sizeof kPayload - 1);
  });
  testing::TempFolder folder("unnamed");
  engine::WebKitEngine engine({server.Url("/home")});
  auto& window = window::BrowserWindow::Create(engine);
  window.Show();
  ASSERT_TRUE(RunUntil([&] { return testing::Shows(window, "Home - Tarvenna"); }));
  window.WebBrowser1().Navigate(server.Url(u.path));
  ASSERT_TRUE(RunUntil([] { return testing::OpenChooser() != nullptr; })) << "no file chooser was shown";
  GtkWidget* chooser = testing::OpenChooser();
  ASSERT_TRUE(RunUntil([&] { return testing::HasReadItsFolder(chooser); }));
  char* offered = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(chooser));
  EXPECT_EQ(std::string(offered ? offered : ""), u.offered);
  g_free(offered);
  GtkWidget* save = gtk_dialog_get_widget_for_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  ASSERT_NE(save, nullptr);
  EXPECT_TRUE(gtk_widget_is_sensitive(save)) << "Save is greyed out";
  testing::Screenshot(std::string("unnamed-") + u.name);
  // Saved as offered.
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder.Path().c_str());
  ASSERT_TRUE(RunUntil([&] { return testing::HasReadItsFolder(chooser); }));
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  EXPECT_TRUE(RunUntil([&] { return FilesUnder(folder.Path()) == std::vector<fs::path>{folder.Path() / u.offered}; }))
      << "not saved as " << u.offered;
  EXPECT_TRUE(RunUntil([&] { return NoticeText(window) == engine::messages::kDownloaded + std::string(u.offered); }))
      << NoticeText(window);
  EXPECT_TRUE(testing::CloseAll());
}

INSTANTIATE_TEST_SUITE_P(
    Servers, UnnamedDownload,
    ::testing::Values(
        Unnamed{"EmptyName", "attachment; filename=\"\"", "/file", "application/zip", "下载.zip"},
        Unnamed{"OnlyDots", "attachment; filename=\"..\"", "/file", "application/pdf", "下载.pdf"},
        Unnamed{"OnlyAPathSeparator", "attachment; filename=\"/\"", "/file", "image/png", "下载.png"},
        Unnamed{"NoNameAtAll", nullptr, "/", "application/zip", "下载.zip"},
        Unnamed{"ATypeWithoutExtension", "attachment; filename=\".\"", "/file", "application/octet-stream", "下载"},
        // A name the server gave stays as it is.
        Unnamed{"Named", "attachment; filename=\"报告.zip\"", "/file", "application/zip", "报告.zip"}),
    [](const auto& info) { return std::string(info.param.name); });

// The desktop's list of recent files as another program left it: the file
// the user saves the download over is on it, opened in a text editor.
std::string RecentList(const std::string& uri) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0" xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info">
  <bookmark href=")" + uri + R"(" added="2020-01-01T00:00:00Z" modified="2020-01-01T00:00:00Z"
            visited="2020-01-01T00:00:00Z">
    <info><metadata owner="http://freedesktop.org"><mime:mime-type type="application/zip"/>
      <bookmark:applications><bookmark:application name="gedit" exec="gedit %u" modified="2020-01-01T00:00:00Z"
        count="1"/></bookmark:applications></metadata></info>
  </bookmark>
</xbel>
)";
}

// GTK asks before it saves over a file, in a dialog of its own that runs
// a loop of its own: it is answered from within that loop.
class ReplaceAnswered {
 public:
  ReplaceAnswered() {
    source_ = g_timeout_add(20, +[](gpointer) -> gboolean {
      GList* windows = gtk_window_list_toplevels();
      for (GList* w = windows; w; w = w->next)
        if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
          gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_ACCEPT);
      g_list_free(windows);
      return G_SOURCE_CONTINUE;
    }, nullptr);
  }
  ~ReplaceAnswered() { g_source_remove(source_); }
  ReplaceAnswered(const ReplaceAnswered&) = delete;
  ReplaceAnswered& operator=(const ReplaceAnswered&) = delete;

 private:
  guint source_;
};

// Saving over a file that is on the user's recent list leaves its entry
// there, as GTK brings it up to date: the browser takes off only an entry
// of its own save.
TEST(RecentList, KeepsTheUsersEntryOfAFileSavedOver) {
  testing::HttpServer server;
  server.TitledPage("/home", "Home");
  server.Handle("/file", [&](SoupServerMessage* message) {
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    soup_message_headers_append(soup_server_message_get_response_headers(message), "Content-Disposition",
                                "attachment; filename=\"report.zip\"");
    soup_server_message_set_response(message, "application/zip", SOUP_MEMORY_COPY, kPayload, sizeof kPayload - 1);
  });
  testing::TempFolder folder("saved-over");
  const fs::path target = folder.Path() / "saved.zip";
  std::ofstream(target) << "the user's own";
  char* uri = g_filename_to_uri(target.c_str(), nullptr, nullptr);
  const fs::path list = fs::path(g_get_user_data_dir()) / "recently-used.xbel";
  fs::create_directories(list.parent_path());
  std::ofstream(list) << RecentList(uri);

  // How the entry stands after each change of the list, once every other
  // handler has heard of the change: brought up to date by GTK, or gone.
  struct Entry {
    const char* uri;
    bool updated = false;
    bool gone = false;
  } entry{uri};
  GtkRecentManager* recent = gtk_recent_manager_get_default();
  const gulong changed = g_signal_connect_after(recent, "changed", G_CALLBACK(+[](GtkRecentManager* r, gpointer data) {
    auto* e = static_cast<Entry*>(data);
    GtkRecentInfo* info = gtk_recent_manager_lookup_item(r, e->uri, nullptr);
    if (!info) {
      e->gone = true;
      return;
    }
    if (gtk_recent_info_has_application(info, g_get_application_name()) &&
        gtk_recent_info_has_application(info, "gedit"))
      e->updated = true;
    gtk_recent_info_unref(info);
  }), &entry);

  engine::WebKitEngine engine({server.Url("/home")});
  auto& window = window::BrowserWindow::Create(engine);
  window.Show();
  ASSERT_TRUE(RunUntil([&] { return testing::Shows(window, "Home - Tarvenna"); }));
  window.WebBrowser1().Navigate(server.Url("/file"));
  {
    ReplaceAnswered replace;
    testing::SaveAs(folder.Path(), "saved.zip");
    ASSERT_TRUE(RunUntil([&] {
      std::ifstream in(target, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {}) == std::string(kPayload, sizeof kPayload - 1);
    })) << "the download did not land over the file";
  }
  EXPECT_TRUE(RunUntil([&] { return entry.updated || entry.gone; })) << "GTK did not bring the entry up to date";
  EXPECT_FALSE(entry.gone) << "the user's entry was taken off the list";
  EXPECT_TRUE(entry.updated);
  EXPECT_TRUE(testing::CloseAll());
  g_signal_handler_disconnect(recent, changed);
  g_free(uri);
}

}  // namespace
}  // namespace tarvenna
