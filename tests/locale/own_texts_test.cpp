// Whatever language the desktop speaks, the browser says what it always
// says: its buttons, its caption, its status line and its save chooser keep
// their own Chinese texts, in C.UTF-8 as in zh_CN.UTF-8, while GTK and
// WebKit around them follow the desktop.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "engine/webkit_engine.h"
#include "tests/support/file_chooser.h"
#include "tests/support/browsing.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "window/browser_window.h"

namespace tarvenna {
namespace {

using testing::RunUntil;

std::string ButtonLabel(GtkWidget* dialog, int response) {
  GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
  const char* label = GTK_IS_BUTTON(button) ? gtk_button_get_label(GTK_BUTTON(button)) : nullptr;
  return label ? label : "(none)";
}

TEST(OwnTexts, AreTheSameInEveryLanguage) {
  // The locale the test was given is the one in force: a locale the machine
  // lacks would leave the test quietly running in C.
  const char* asked = std::getenv("LC_ALL");
  ASSERT_NE(asked, nullptr) << "run with LC_ALL set";
  ASSERT_STREQ(std::setlocale(LC_MESSAGES, nullptr), asked);

  testing::HttpServer server;
  server.TitledPage("/home", "首页");
  server.StalledPage("/slow");
  server.Handle("/file", [](SoupServerMessage* message) {
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    soup_server_message_set_response(message, "application/zip", SOUP_MEMORY_STATIC, "PK", 2);
  });
  engine::WebKitEngine engine(engine::EngineSettings{server.Url("/home")});
  window::BrowserWindow& window = window::BrowserWindow::Create(engine);
  window.Load();
  EXPECT_EQ(window.Caption(), "Tarvenna");
  const struct {
    const char* name;
    toolkit::PictureButton& button;
    const char* text;
  } buttons[] = {{"Command1", window.Command1(), "后退"}, {"Command2", window.Command2(), "前进"},
                 {"Command3", window.Command3(), "刷新"}, {"Command4", window.Command4(), "停止"},
                 {"Command5", window.Command5(), "主页"}, {"Command6", window.Command6(), "转到"}};
  for (const auto& b : buttons) EXPECT_EQ(b.button.Text(), b.text) << b.name;

  window.Show();
  ASSERT_TRUE(RunUntil([&] { return testing::Shows(window, "首页 - Tarvenna"); })) << window.Caption();
  window.WebBrowser1().Navigate(server.Url("/slow"));
  EXPECT_TRUE(RunUntil([&] { return window.StatusBar1().Text() == "正在下载...."; }))
      << window.StatusBar1().Text();

  window.WebBrowser1().Navigate(server.Url("/file"));
  ASSERT_TRUE(RunUntil([] { return testing::OpenChooser() != nullptr; })) << "no save chooser";
  GtkWidget* chooser = testing::OpenChooser();
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(chooser)), "保存文件");
  EXPECT_EQ(ButtonLabel(chooser, GTK_RESPONSE_ACCEPT), "保存(_S)");
  EXPECT_EQ(ButtonLabel(chooser, GTK_RESPONSE_CANCEL), "取消(_C)");
  // Closed once it has read its folder: closed sooner, GTK warns later.
  ASSERT_TRUE(RunUntil([&] { return testing::HasReadItsFolder(chooser); }));
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
  EXPECT_TRUE(RunUntil([] { return testing::OpenChooser() == nullptr; }));
  EXPECT_TRUE(testing::CloseAll());
}

}  // namespace
}  // namespace tarvenna
