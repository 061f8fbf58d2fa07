// A response the browser cannot show is saved only where the user says,
// and nowhere when the user cancels.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/webkit_engine.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "window/browser_window.h"

namespace tarvenna {
namespace {

namespace fs = std::filesystem;
using testing::RunUntil;

constexpr char kPayload[] = "PK\x03\x04 not really a zip, but not a page either";

GtkWidget* OpenChooser() {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
      found = GTK_WIDGET(w->data);
  g_list_free(windows);
  return found;
}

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

  ASSERT_TRUE(RunUntil([] { return OpenChooser() != nullptr; })) << "no file chooser was shown";
  GtkWidget* chooser = OpenChooser();
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(chooser)), GTK_WINDOW(window.gobj()));
  testing::RunFor(std::chrono::milliseconds(300));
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
  EXPECT_TRUE(RunUntil([] { return OpenChooser() == nullptr; }));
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

}  // namespace
}  // namespace tarvenna
