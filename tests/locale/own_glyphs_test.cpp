// The browser's own texts are Simplified Chinese, and they are drawn so in
// every language of the desktop: Pango is asked which font really renders
// each run of every laid-out text, and in C.UTF-8 as in zh_CN.UTF-8 it is
// the Simplified-Chinese face, not the Japanese one fontconfig otherwise
// prefers for Chinese characters outside a Chinese locale (whose quotes
// and punctuation are narrow, and some of whose characters differ).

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

constexpr const char* kSimplifiedChineseFace = "Noto Sans CJK SC";

// Each run of a laid-out text that holds more than ASCII, with the family
// of the font Pango renders its glyphs in: "后退: Noto Sans CJK SC".
std::vector<std::string> RunsAndFaces(PangoLayout* layout) {
  std::vector<std::string> runs;
  const char* text = pango_layout_get_text(layout);
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
    if (!run) continue;
    const std::string part(text + run->item->offset, static_cast<std::size_t>(run->item->length));
    bool ascii = true;
    for (unsigned char c : part) ascii = ascii && c < 0x80;
    if (ascii) continue;
    PangoFontDescription* font = pango_font_describe(run->item->analysis.font);
    runs.push_back(part + ": " + pango_font_description_get_family(font));
    pango_font_description_free(font);
  } while (pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
  return runs;
}

// The runs a text should have: all in the Simplified-Chinese face.
std::vector<std::string> InTheFace(const std::vector<std::string>& runs) {
  std::vector<std::string> expected;
  for (const std::string& run : runs) expected.push_back(run.substr(0, run.rfind(": ")) + ": " + kSimplifiedChineseFace);
  return expected;
}

GtkWidget* FirstOfType(GtkWidget* widget, GType type) {
  if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c && !found; c = c->next) found = FirstOfType(GTK_WIDGET(c->data), type);
  g_list_free(children);
  return found;
}

class OwnGlyphs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The locale the test was given is the one in force.
    const char* asked = std::getenv("LC_ALL");
    ASSERT_NE(asked, nullptr) << "run with LC_ALL set";
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), asked);
    server.TitledPage("/home", "首页");
    server.Page("/words", testing::Page("词", "<p>苹果</p>"));
    window.Show();
    ASSERT_TRUE(RunUntil([&] { return testing::Shows(window, "首页 - Tarvenna") && testing::IsActive(window); }))
        << window.Caption();
  }
  void TearDown() override { EXPECT_TRUE(testing::CloseAll()); }

  testing::HttpServer server;
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  window::BrowserWindow& window = window::BrowserWindow::Create(engine);
};

TEST_F(OwnGlyphs, ToolBarStatusLineAndAddressBoxAreInTheSimplifiedChineseFace) {
  struct Drawn {
    const char* name;
    toolkit::PictureButton& button;
  } buttons[] = {{"Command1", window.Command1()}, {"Command2", window.Command2()},
                 {"Command3", window.Command3()}, {"Command4", window.Command4()},
                 {"Command5", window.Command5()}, {"Command6", window.Command6()}};
  for (const Drawn& b : buttons) {
    SCOPED_TRACE(b.name);
    ASSERT_TRUE(RunUntil([&] { return bool(b.button.TextLayout()); })) << "the button never drew its text";
    PangoLayout* layout = b.button.TextLayout();
    const std::vector<std::string> runs = RunsAndFaces(layout);
    EXPECT_FALSE(runs.empty());
    EXPECT_EQ(runs, InTheFace(runs));
  }

  // The status line, loading a page and when it has.
  auto* status = GTK_LABEL(FirstOfType(window.StatusBar1().widget(), GTK_TYPE_LABEL));
  ASSERT_NE(status, nullptr);
  for (const char* text : {"正在下载....", "下载完成"}) {
    SCOPED_TRACE(text);
    window.StatusBar1().SetText(text);
    const std::vector<std::string> runs = RunsAndFaces(gtk_label_get_layout(status));
    EXPECT_FALSE(runs.empty());
    EXPECT_EQ(runs, InTheFace(runs));
  }

  // What the address box holds: its Chinese, quotes and all. (The
  // address's Latin letters are a Latin text to Pango, drawn in the
  // desktop's Latin face, and are not looked at.)
  window.Combo1().SetText("http://127.0.0.1/中文“引号”，地址");
  const std::vector<std::string> runs = RunsAndFaces(gtk_entry_get_layout(GTK_ENTRY(window.Combo1().Entry())));
  EXPECT_FALSE(runs.empty());
  EXPECT_EQ(runs, InTheFace(runs));
  testing::Screenshot(std::string("own-glyphs-") + std::setlocale(LC_CTYPE, nullptr));
}

// The find field over the page, what it holds and what it says of it.
TEST_F(OwnGlyphs, FindFieldAndItsCountAreInTheSimplifiedChineseFace) {
  window.WebBrowser1().Navigate(server.Url("/words"));
  ASSERT_TRUE(RunUntil([&] { return testing::Shows(window, "词 - Tarvenna"); })) << window.Caption();
  GtkWidget* page = testing::PageView(window);
  testing::ClickAt(testing::OnScreen(page, 30, 30));
  ASSERT_TRUE(RunUntil([&] { return gtk_widget_has_focus(page); }));
  testing::PressKey("ctrl+f");
  GtkWidget* field = nullptr;
  ASSERT_TRUE(RunUntil([&] {
    field = FirstOfType(window.WebBrowser1().Widget().widget(), GTK_TYPE_SEARCH_ENTRY);
    return field && gtk_widget_has_focus(field);
  })) << "Ctrl+F opened no find field";
  gtk_entry_set_text(GTK_ENTRY(field), "“香蕉”");
  GtkLabel* count = GTK_LABEL(FirstOfType(gtk_widget_get_parent(field), GTK_TYPE_LABEL));
  ASSERT_NE(count, nullptr);
  ASSERT_TRUE(RunUntil([&] { return std::string(gtk_label_get_text(count)) == "无结果"; }))
      << gtk_label_get_text(count);

  for (PangoLayout* layout : {gtk_entry_get_layout(GTK_ENTRY(field)), gtk_label_get_layout(count)}) {
    const std::vector<std::string> runs = RunsAndFaces(layout);
    EXPECT_FALSE(runs.empty()) << pango_layout_get_text(layout);
    EXPECT_EQ(runs, InTheFace(runs));
  }
}

}  // namespace
}  // namespace tarvenna
