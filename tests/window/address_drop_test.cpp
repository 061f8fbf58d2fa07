// Dragging into the address box with the real pointer, from a page that
// WebKit shows: a link gives its address, which waits in the box for Enter
// while the page goes on renaming itself; dragged text is put in where it
// is dropped, as into any text field.

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <string>


#include "base/g_connection.h"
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

// A link whose text is not its address, a line of text, and a title that
// changes five times a second.
const std::string kDragPage = testing::Page(
    "拖",
    "<a id=link href='/next?from=drag' style='position:absolute;left:40px;top:40px;width:320px;height:60px;"
    "display:block;background:#cde;font-size:30px'>下一页</a>"
    "<p id=words style='position:absolute;left:40px;top:200px;margin:0;font-size:30px'>拖进来的字</p>"
    "<script>let n = 0; setInterval(() => { document.title = '拖 ' + (++n); }, 200);</script>");

class AddressDrop : public ::testing::Test {
 protected:
  AddressDrop() {
    server.Page("/drag", kDragPage);
    server.TitledPage("/next", "下一页");
    window.WebBrowser1().TitleChange.Connect([this](const std::string&) { ++titles; });
    window.Show();
  }
  ~AddressDrop() override { EXPECT_TRUE(testing::CloseAll()); }

  void SetUp() override {
    ASSERT_TRUE(RunUntil([&] {
      return testing::IsActive(window) && testing::IsMaximized(window) && window.StatusBar1().Text() == "下载完成" &&
             window.Combo1().Text() == server.Url("/drag");
    }));
  }

  // Where an element of the page lies on the screen, by its middle.
  testing::ScreenPoint OnPage(const std::string& id) {
    WebKitWebView* view = testing::ViewOf(window);
    const auto at = [&](const std::string& what) {
      return std::stoi(testing::Evaluate(view, "String(Math.round(" + what + "))").value_or("-1"));
    };
    const std::string box = "document.getElementById('" + id + "').getBoundingClientRect()";
    return testing::OnScreen(testing::PageView(window), at(box + ".x + " + box + ".width / 2"),
                             at(box + ".y + " + box + ".height / 2"));
  }

  // The point in the box's text field, some pixels left of its right end:
  // past the end of what it holds.
  testing::ScreenPoint NearTheBoxEnd() {
    GtkWidget* entry = window.Combo1().Entry();
    return testing::OnScreen(entry, gtk_widget_get_allocated_width(entry) - 12, gtk_widget_get_allocated_height(entry) / 2);
  }

  // Presses the first button at from, moves the pointer a little so that
  // the page starts dragging, then onto the box, and lets go there.
  void Drag(testing::ScreenPoint from, testing::ScreenPoint to) {
    GtkWidget* entry = window.Combo1().Entry();
    int begun = 0, over_box = 0;
    base::SignalConnection begin(testing::PageView(window), "drag-begin",
                                 G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer n) { ++*static_cast<int*>(n); }),
                                 &begun, G_CONNECT_AFTER);
    base::SignalConnection motion(entry, "drag-motion", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, int, int, guint,
                                                                       gpointer n) -> gboolean {
                                    ++*static_cast<int*>(n);
                                    return FALSE;
                                  }),
                                  &over_box);
    testing::MoveTo(from);
    testing::RunTool({"xdotool", "mousedown", "1"});
    // WebKit drags a link once the pointer is 40 pixels away, text at 3.
    for (int step = 1; step <= 6 && !begun; ++step) {
      testing::MoveTo({from.x + 10 * step, from.y + 10 * step});
      RunUntil([&] { return begun > 0; }, std::chrono::milliseconds(500));
    }
    EXPECT_TRUE(RunUntil([&] { return begun > 0; })) << "the page started no drag";
    testing::MoveTo({to.x - 10, to.y});
    testing::MoveTo(to);
    EXPECT_TRUE(RunUntil([&] { return over_box > 0; })) << "the drag never came over the box";
    testing::RunTool({"xdotool", "mouseup", "1"});
    begin.Disconnect();
    motion.Disconnect();
  }

  // Waits for this many more title changes.
  ::testing::AssertionResult TitleChanges(int more) {
    const int until = titles + more;
    if (RunUntil([&] { return titles >= until; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "only " << titles << " title changes of " << until;
  }

  testing::HttpServer server;
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/drag")}};
  window::BrowserWindow& window = window::BrowserWindow::Create(engine);
  int titles = 0;
};

// A link replaces what the box holds with its address and opens nothing;
// the box keeps it while the page renames itself, and Enter opens it.
TEST_F(AddressDrop, ALinkGivesItsAddressForEnterToOpen) {
  const std::string link = server.Url("/next?from=drag");
  const auto asked = server.Requests().size();
  Drag(OnPage("link"), NearTheBoxEnd());
  EXPECT_TRUE(RunUntil([&] { return window.Combo1().Text() == link; })) << window.Combo1().Text();
  EXPECT_TRUE(window.Combo1().UserEditing());
  EXPECT_TRUE(TitleChanges(2));
  EXPECT_EQ(window.Combo1().Text(), link);
  EXPECT_EQ(server.Requests().size(), asked) << "the drop opened " << server.Requests().back();
  EXPECT_EQ(window.Combo1().ListCount(), 0);
  testing::Screenshot("address-box-link-dropped");

  testing::PressKey("Return");
  ASSERT_TRUE(RunUntil([&] { return server.Requests().size() > asked; }));
  EXPECT_EQ(server.Requests().at(asked), "/next");
  EXPECT_TRUE(RunUntil([&] { return window.Caption() == "下一页 - Tarvenna"; })) << window.Caption();
  EXPECT_EQ(window.Combo1().ListCount(), 1);
}

// Text selected in the page, which brings no address, goes in at the drop
// point, here after what the box holds, and stays while the page renames
// itself.
TEST_F(AddressDrop, TextGoesInWhereItIsDropped) {
  const auto asked = server.Requests().size();
  ASSERT_EQ(testing::Evaluate(testing::ViewOf(window), "getSelection().selectAllChildren(words); 'ok'"), "ok");
  Drag(OnPage("words"), NearTheBoxEnd());
  const std::string with_words = server.Url("/drag") + "拖进来的字";
  EXPECT_TRUE(RunUntil([&] { return window.Combo1().Text() == with_words; })) << window.Combo1().Text();
  EXPECT_TRUE(TitleChanges(2));
  EXPECT_EQ(window.Combo1().Text(), with_words);
  EXPECT_TRUE(window.Combo1().UserEditing());
  EXPECT_EQ(server.Requests().size(), asked);
}

}  // namespace
}  // namespace tarvenna
