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

#include "engine/webkit_engine.h"
#include "tests/support/file_chooser.h"
#include "tests/support/browsing.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "window/browser_window.h"

namespace tarvenna {
namespace {

namespace fs = std::filesystem;
using testing::RunUntil;

constexpr char kPayload[] = "PK\x03\x04 not really a zip, but not a page either";

// Every regular file under dir.
std::vector<fs::path> FilesUnder(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, error);
       it != fs::recursive_directory_iterator(); it.increment(error))
    if (it->is_regular_file()) files.push_back(it->path());
  return files;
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
  ASSERT_TRUE(RunUntil([&] { return window.get_title() == "Home - Tarvenna"; }));
  window.WebBrowser1().Navigate(server.Url("/file"));

  ASSERT_TRUE(RunUntil([] { return testing::OpenChooser() != nullptr; })) << "no file chooser was shown";
  GtkWidget* chooser = testing::OpenChooser();
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(chooser)), GTK_WINDOW(window.gobj()));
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
  } else {
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    testing::RunFor(std::chrono::milliseconds(500));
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

  window.hide();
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
  g_signal_connect(engine.Context(), "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer count) {
                     g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError* error, gpointer n) {
                                        if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR,
                                                            WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER))
                                          ++*static_cast<int*>(n);
                                      }),
                                      count);
                   }),
                   &cancelled);
  auto& window = window::BrowserWindow::Create(engine);
  window.Show();
  ASSERT_TRUE(RunUntil([&] { return window.get_title() == "Home - Tarvenna"; }));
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

}  // namespace
}  // namespace tarvenna
