// What WebKit says itself follows the desktop's language: in zh_CN.UTF-8
// its context menu speaks Chinese, in C.UTF-8 English (no text with an
// ideograph in it). Debian ships WebKit's Chinese catalogue with the
// engine. (A sign-in dialog is the browser's own, in its own words.)

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/widgets.h"
#include "window/browser_window.h"

namespace tarvenna {
namespace {

using testing::RunUntil;

bool InChinese() {
  const char* locale = std::setlocale(LC_MESSAGES, nullptr);
  return locale && std::string(locale).rfind("zh_CN", 0) == 0;
}

// Holds a CJK ideograph (U+4E00 to U+9FFF: E4 B8 80 to E9 BF BF in UTF-8).
bool HasIdeograph(const std::string& text) {
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b > 0xE4 && b <= 0xE9) || (b == 0xE4 && static_cast<unsigned char>(text[i + 1]) >= 0xB8)) return true;
  }
  return false;
}

// The texts a user reads in what is shown: labels and buttons, menu items.
void CollectTexts(GtkWidget* widget, std::vector<std::string>& texts) {
  if (!gtk_widget_get_mapped(widget)) return;
  if (GTK_IS_LABEL(widget)) {
    const char* text = gtk_label_get_text(GTK_LABEL(widget));
    if (text && *text) texts.push_back(text);
  }
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) { CollectTexts(child, *static_cast<std::vector<std::string>*>(data)); },
        &texts);
}

// Every text of the popup menus now shown.
std::vector<std::string> MenuTexts() {
  std::vector<std::string> texts;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (gtk_window_get_window_type(GTK_WINDOW(w->data)) == GTK_WINDOW_POPUP &&
        GTK_IS_MENU(gtk_bin_get_child(GTK_BIN(w->data))))
      CollectTexts(GTK_WIDGET(w->data), texts);
  g_list_free(windows);
  return texts;
}

::testing::AssertionResult InTheDesktopsLanguage(const std::vector<std::string>& texts) {
  if (texts.empty()) return ::testing::AssertionFailure() << "no texts";
  for (const std::string& text : texts)
    if (InChinese() != HasIdeograph(text))
      return ::testing::AssertionFailure() << "\"" << text << "\" is not in the language of "
                                           << std::setlocale(LC_MESSAGES, nullptr);
  return ::testing::AssertionSuccess();
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& t : texts) all += "[" + t + "] ";
  return all;
}

class EngineTexts : public ::testing::Test {
 protected:
  EngineTexts() {
    const char* asked = std::getenv("LC_ALL");
    EXPECT_TRUE(asked && std::string(std::setlocale(LC_MESSAGES, nullptr)) == asked)
        << "the locale asked for is not in force";
    server.TitledPage("/home", "首页");
    window.Show();
  }
  ~EngineTexts() override { EXPECT_TRUE(testing::CloseAll()); }

  testing::HttpServer server;
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  window::BrowserWindow& window = window::BrowserWindow::Create(engine);
};

TEST_F(EngineTexts, TheContextMenuSpeaksTheDesktopsLanguage) {
  ASSERT_TRUE(RunUntil([&] { return testing::Shows(window, "首页 - Tarvenna") && testing::IsActive(window); }));
  const testing::ScreenPoint point = testing::OnScreen(window.WebBrowser1().Widget());
  testing::RunTool({"xdotool", "mousemove", std::to_string(point.x), std::to_string(point.y), "click", "3"});
  ASSERT_TRUE(RunUntil([] { return !MenuTexts().empty(); })) << "no context menu";
  const std::vector<std::string> texts = MenuTexts();
  EXPECT_TRUE(InTheDesktopsLanguage(texts)) << Joined(texts);
  testing::PressKey("Escape");
  EXPECT_TRUE(RunUntil([] { return MenuTexts().empty(); })) << "the menu stayed";
}

}  // namespace
}  // namespace tarvenna
