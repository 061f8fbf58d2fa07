// Find in page, as a user meets it: Ctrl+F in the page opens a field over
// the top right of what is seen of the page, typing counts the matches,
// Enter and Shift+Enter go round them, Esc gives the page the keyboard
// back. A page may keep Ctrl+F for itself; a page full of one word, or of
// frames, does not hold the browser up.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "engine/page/messages.h"
#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/widgets.h"

namespace tarvenna {
namespace {

using namespace std::chrono_literals;
using testing::Page;
using testing::RunUntil;
using testing::Shows;
using window::BrowserWindow;

// Three apples told apart by their places, in every letter case; the page's
// colour fills it, and its input counts the keys the page is given.
const std::string kApples = Page(
    "苹果",
    "<div style='position:fixed;inset:0;background:#336699'></div>"
    "<div style='position:relative;padding:80px 40px;color:#fff;font-size:20px'>"
    "<p><span id=a1>apple</span> one</p><p><span id=a2>Apple</span> two</p>"
    "<p><span id=a3>APPLE</span> three</p><p><input id=typed></p></div>"
    "<script>var keys = 0; addEventListener('keydown', () => ++keys, true);</script>");

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
constexpr Rgb kPageColour{0x33, 0x66, 0x99};

class FindBar : public ::testing::Test {
 protected:
  explicit FindBar(std::optional<bool> hardware_acceleration = std::nullopt)
      : engine_({.home_address = server_.Url("/apples"), .hardware_acceleration = hardware_acceleration}) {
    server_.Page("/apples", kApples);
  }
  ~FindBar() override { EXPECT_TRUE(testing::CloseAll()); }

  BrowserWindow& Open() {
    window_ = &BrowserWindow::Create(engine_);
    window_->Show();
    EXPECT_TRUE(RunUntil([&] { return Shows(*window_, "苹果 - Tarvenna") && testing::IsActive(*window_); }));
    EXPECT_TRUE(RunUntil([&] { return Maximised() && window_->Form().Width() == 1024; }));
    return *window_;
  }

  bool Maximised() const { return testing::WindowState(*window_) & GDK_WINDOW_STATE_MAXIMIZED; }

  toolkit::Control& PageBox() { return window_->WebBrowser1().Widget(); }

  // The find field's box over the page, once there is one.
  GtkWidget* Bar() {
    GtkWidget* found = nullptr;
    // A child of the box that holds the page's view.
    GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_widget_get_parent(testing::PageView(*window_))));
    for (GList* c = children; c; c = c->next)
      if (GTK_IS_BOX(c->data)) found = GTK_WIDGET(c->data);
    g_list_free(children);
    return found;
  }
  GtkWidget* InBar(GType type) {
    GtkWidget* found = nullptr;
    if (!Bar()) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(Bar()));
    for (GList* c = children; c; c = c->next)
      if (G_TYPE_CHECK_INSTANCE_TYPE(c->data, type)) found = GTK_WIDGET(c->data);
    g_list_free(children);
    return found;
  }
  GtkWidget* Entry() { return InBar(GTK_TYPE_SEARCH_ENTRY); }
  std::string Count() {
    GtkWidget* label = InBar(GTK_TYPE_LABEL);
    return label ? gtk_label_get_text(GTK_LABEL(label)) : "no field";
  }
  bool Shown() { return Bar() && gtk_widget_get_mapped(Bar()); }
  bool FieldHasTheFocus() { return Shown() && gtk_widget_has_focus(Entry()) && testing::IsActive(*window_); }
  bool PageHasTheFocus() { return gtk_widget_has_focus(GTK_WIDGET(testing::ViewOf(*window_))); }

  // Ctrl+F, with the focus in the page.
  void PressCtrlF() {
    testing::ClickAt(testing::OnScreen(PageBox(), 20, 20));
    ASSERT_TRUE(RunUntil([&] { return PageHasTheFocus(); }));
    testing::PressKey("ctrl+f");
    ASSERT_TRUE(RunUntil([&] { return FieldHasTheFocus() && gtk_widget_get_allocated_width(Bar()) > 1; }))
        << "Ctrl+F opened no find field";
  }

  ::testing::AssertionResult Says(const std::string& count) {
    if (RunUntil([&] { return Count() == count; }, 10s)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the field says \"" << Count() << "\", not \"" << count << "\"";
  }

  // The id of the element the page's selection lies in.
  std::string Selected() {
    return testing::Evaluate(testing::ViewOf(*window_), "getSelection().anchorNode?.parentElement?.id ?? ''")
        .value_or("no answer");
  }

  Rgb At(int x, int y) {
    auto shot = testing::PictureOf(testing::GdkWindowOf(*window_), {x, y, 1, 1});
    const guint8* p = gdk_pixbuf_get_pixels(shot.get());
    return Rgb{p[0], p[1], p[2]};
  }

  // Where a widget lies in the window's client area.
  toolkit::Rect InWindow(GtkWidget* widget) { return testing::PlaceIn(widget, window_->widget()); }

  testing::HttpServer server_;
  engine::WebKitEngine engine_;
  BrowserWindow* window_ = nullptr;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

// At the top right of what the window shows of the page, below the tool
// bar, above the status line: maximised on the 1024 x 768 display, in a
// window the size of an 800 x 600 screen's, and restored.
TEST_F(FindBar, OpensAtTheTopRightOfWhatIsSeenOfThePage) {
  BrowserWindow& window = Open();
  const struct {
    const char* name;
    std::function<void()> make;
    int width, height;
  } sizes[] = {
      {"maximised", [] {}, 1024, gdk_window_get_height(testing::GdkWindowOf(window))},
      {"800x600 screen",
       [&] {
         gtk_window_unmaximize(testing::GtkWindowOf(window));
         gtk_window_resize(testing::GtkWindowOf(window), 800, 560);
       },
       800, 560},
      {"restored", [&] { gtk_window_resize(testing::GtkWindowOf(window), 312, 206); }, 312, 206},
  };
  PressCtrlF();
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.name);
    size.make();
    GdkWindow* gdk = testing::GdkWindowOf(window);
    ASSERT_TRUE(RunUntil([&] {
      return gdk_window_get_width(gdk) == size.width && gdk_window_get_height(gdk) == size.height &&
             window.Form().Width() == size.width;
    })) << "the window is " << gdk_window_get_width(gdk) << "x" << gdk_window_get_height(gdk);
    const toolkit::Rect page = InWindow(PageBox().widget());
    const int seen_right = std::min(size.width, page.x + page.width);
    toolkit::Rect bar;
    EXPECT_TRUE(RunUntil([&] {
      bar = InWindow(Bar());
      return Shown() && bar.width > 100 && bar.x + bar.width == seen_right - 8;
    })) << "the field's right edge is at " << bar.x + bar.width << " of " << seen_right;
    EXPECT_EQ(bar.y, page.y + 8);
    const toolkit::Rect tool_bar = InWindow(window.Command6().widget());
    EXPECT_GE(bar.y, tool_bar.y + tool_bar.height) << "the field lies over the tool bar";
    EXPECT_GE(bar.x, 0);
    EXPECT_LE(bar.y + bar.height, window.Form().ChildRect(window.StatusBar1()).y);
    EXPECT_TRUE(FieldHasTheFocus());
    testing::Screenshot(std::string("find-bar-") + size.name);
  }
  // The field follows the window back to its full size.
  gtk_window_maximize(testing::GtkWindowOf(window));
  EXPECT_TRUE(RunUntil([&] {
    const toolkit::Rect bar = InWindow(Bar());
    return Maximised() && bar.width > 100 && bar.x + bar.width == 1017 - 8;
  }));
}

TEST_F(FindBar, CountsTheMatchesAndGoesRoundThem) {
  Open();
  PressCtrlF();
  EXPECT_EQ(Count(), "");
  testing::TypeText("apple");
  ASSERT_TRUE(Says("1/3"));
  EXPECT_EQ(Selected(), "a1");
  testing::Screenshot("find-bar-counted");
  const struct {
    const char* key;
    const char* count;
    const char* selected;
  } steps[] = {
      {"Return", "2/3", "a2"},       {"Return", "3/3", "a3"},       {"Return", "1/3", "a1"},  // round past the end
      {"shift+Return", "3/3", "a3"},                                                          // and back past the start
      {"shift+Return", "2/3", "a2"}, {"KP_Enter", "3/3", "a3"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.key) + " to " + step.count);
    testing::PressKey(step.key);
    EXPECT_TRUE(Says(step.count));
    EXPECT_TRUE(RunUntil([&] { return Selected() == step.selected; })) << Selected();
  }
  // A new text starts again at its first match.
  testing::PressKey("BackSpace");
  EXPECT_TRUE(Says("1/3"));
  EXPECT_TRUE(FieldHasTheFocus());
}

TEST_F(FindBar, SaysWhenNothingMatches) {
  Open();
  PressCtrlF();
  testing::TypeText("pear");
  EXPECT_TRUE(Says(engine::messages::kFindNothing));
  EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(Entry()), GTK_STYLE_CLASS_ERROR));
  testing::PressKey("Return");
  EXPECT_TRUE(Says(engine::messages::kFindNothing));
  testing::Screenshot("find-bar-nothing");
  // Emptied, the field says nothing and shows its hint again, though it
  // has the focus (GTK's own hint goes with the focus).
  testing::PressKey("ctrl+a");
  testing::PressKey("BackSpace");
  EXPECT_TRUE(Says(""));
  EXPECT_FALSE(gtk_style_context_has_class(gtk_widget_get_style_context(Entry()), GTK_STYLE_CLASS_ERROR));
  ASSERT_TRUE(FieldHasTheFocus());
  const toolkit::Rect entry = InWindow(Entry());
  int ink = 0;
  EXPECT_TRUE(RunUntil([&] {
    // Right of the magnifier, where the hint begins, to the entry's end.
    auto shot = testing::PictureOf(testing::GdkWindowOf(*window_),
                                   {entry.x + 40, entry.y + 6, entry.width - 80, entry.height - 12});
    ink = 0;
    for (int y = 0; y < gdk_pixbuf_get_height(shot.get()); ++y)
      for (int x = 0; x < gdk_pixbuf_get_width(shot.get()); ++x) {
        const guint8* p = gdk_pixbuf_get_pixels(shot.get()) + y * gdk_pixbuf_get_rowstride(shot.get()) +
                          x * gdk_pixbuf_get_n_channels(shot.get());
        ink += p[0] < 200 && p[1] < 200 && p[2] < 200;
      }
    return ink > 50;
  })) << ink << " pixels of the hint";
}

// Esc closes the field and the keys go to the page again: into the input
// that had them when nothing was searched for, to the page (whose
// selection is now the match, as in other browsers) when something was.
TEST_F(FindBar, EscClosesAndThePageHasTheKeyboardAgain) {
  BrowserWindow& window = Open();
  WebKitWebView* view = testing::ViewOf(window);
  // Into the input.
  const int x = std::stoi(testing::Evaluate(view, "typed.getBoundingClientRect().x").value_or("0"));
  const int y = std::stoi(testing::Evaluate(view, "typed.getBoundingClientRect().y").value_or("0"));
  testing::ClickAt(testing::OnScreen(PageBox(), x + 10, y + 5));
  ASSERT_TRUE(RunUntil([&] { return PageHasTheFocus() && testing::Evaluate(view, "document.activeElement.id") == "typed"; }));
  testing::PressKey("ctrl+f");
  ASSERT_TRUE(RunUntil([&] { return FieldHasTheFocus(); }));
  testing::PressKey("Escape");
  EXPECT_TRUE(RunUntil([&] { return !Shown() && PageHasTheFocus(); })) << "Esc left the field open";
  testing::TypeText("xyz");
  EXPECT_TRUE(RunUntil([&] { return testing::Evaluate(view, "typed.value") == "xyz"; }))
      << "the page's input holds " << testing::Evaluate(view, "typed.value").value_or("nothing");

  testing::PressKey("ctrl+f");
  ASSERT_TRUE(RunUntil([&] { return FieldHasTheFocus(); }));
  testing::TypeText("apple");
  ASSERT_TRUE(Says("1/3"));
  const std::string before = testing::Evaluate(view, "keys").value_or("no answer");
  testing::PressKey("Escape");
  EXPECT_TRUE(RunUntil([&] { return !Shown() && PageHasTheFocus(); })) << "Esc left the field open";
  EXPECT_EQ(testing::Evaluate(view, "keys"), before) << "the page heard the keys typed into the field";
  testing::TypeText("abc");
  EXPECT_TRUE(RunUntil([&] { return testing::Evaluate(view, "keys") == std::to_string(std::stoi(before) + 3); }))
      << "the page heard " << testing::Evaluate(view, "keys").value_or("nothing") << " keys, " << before
      << " before";

  // Opened again, it holds the same text and searches for it at once.
  testing::PressKey("ctrl+f");
  ASSERT_TRUE(RunUntil([&] { return FieldHasTheFocus(); }));
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(Entry())), std::string("apple"));
  EXPECT_TRUE(Says("1/3"));
}

// Ctrl+F on a field that holds a search, opened again after Esc or while
// it is open, selects what it holds: what is typed next replaces it. Opened
// again, the field searches the page at once, and the match the page then
// selects takes the X selection, which in GTK takes a field's selection
// away (a search only moving on within the page does not).
TEST_F(FindBar, CtrlFSelectsTheTextSoTypingReplacesIt) {
  Open();
  const struct {
    const char* name;
    std::function<void()> press;
    bool page_selects;  // the page selects a match anew
  } ways[] = {
      {"opened again",
       [&] {
         testing::PressKey("Escape");
         ASSERT_TRUE(RunUntil([&] { return !Shown() && PageHasTheFocus(); })) << "Esc left the field open";
         testing::PressKey("ctrl+f");
       },
       true},
      {"while open", [&] { testing::PressKey("ctrl+f"); }, false},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    PressCtrlF();
    testing::PressKey("ctrl+a");
    testing::TypeText("apple");
    ASSERT_TRUE(Says("1/3"));
    // Times the field's text was selected and then no longer was.
    struct Selection {
      bool selected = false;
      int lost = 0;
    } selection;
    const gulong watch = g_signal_connect(
        Entry(), "notify::selection-bound", G_CALLBACK(+[](GtkEditable* entry, GParamSpec*, Selection* selection) {
          const bool now = gtk_editable_get_selection_bounds(entry, nullptr, nullptr);
          if (selection->selected && !now) ++selection->lost;
          selection->selected = now;
        }),
        &selection);
    way.press();
    ASSERT_TRUE(RunUntil([&] { return FieldHasTheFocus(); }));
    if (way.page_selects) {
      ASSERT_TRUE(RunUntil([&] { return selection.lost > 0; })) << "the page took no selection";
    }
    g_signal_handler_disconnect(Entry(), watch);
    testing::TypeText("three");
    EXPECT_TRUE(Says("1/1"));
    EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(Entry())), std::string("three"));
    testing::PressKey("Escape");
    ASSERT_TRUE(RunUntil([&] { return !Shown(); }));
  }
}

// A page may keep Ctrl+F for itself, as an editor with its own find does:
// the browser's field stays shut. A page that only listens lets it open.
TEST_F(FindBar, APageThatKeepsCtrlFHasItToItself) {
  server_.Page("/editor", Page("编辑器", "<script>onkeydown = e => {"
                                        " if (e.ctrlKey && e.key == 'f') { e.preventDefault(); document.title = '自己的查找'; }"
                                        " else if (e.key == 'x') document.title += ' x'; };</script>"));
  BrowserWindow& window = Open();
  window.WebBrowser1().Navigate(server_.Url("/editor"));
  ASSERT_TRUE(RunUntil([&] { return Shows(window, "编辑器 - Tarvenna"); }));
  testing::ClickAt(testing::OnScreen(PageBox(), 20, 20));
  ASSERT_TRUE(RunUntil([&] { return PageHasTheFocus(); }));
  testing::PressKey("ctrl+f");
  ASSERT_TRUE(RunUntil([&] { return window.WebBrowser1().LocationName() == "自己的查找"; }));
  // A key after it reaches the page once the page has answered for Ctrl+F.
  testing::PressKey("x");
  ASSERT_TRUE(RunUntil([&] { return window.WebBrowser1().LocationName() == "自己的查找 x"; }));
  EXPECT_FALSE(Shown());
  EXPECT_TRUE(PageHasTheFocus());
}

// The field stays open on the next page, and its next Enter searches that
// page.
TEST_F(FindBar, StaysOpenForTheNextPage) {
  server_.Page("/one", Page("一个", "<p>only one apple here</p>"));
  BrowserWindow& window = Open();
  PressCtrlF();
  testing::TypeText("apple");
  ASSERT_TRUE(Says("1/3"));
  window.WebBrowser1().Navigate(server_.Url("/one"));
  ASSERT_TRUE(RunUntil([&] { return Shows(window, "一个 - Tarvenna"); }));
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Count(), "");
  gtk_widget_grab_focus(Entry());
  testing::PressKey("Return");
  EXPECT_TRUE(Says("1/1"));
}

// A word many thousand times over, and in many frames: the count comes,
// capped, and the field closes at once.
TEST_F(FindBar, HugePagesAndManyFramesDoNotHoldTheBrowserUp) {
  std::string words;
  for (int i = 0; i < 100000; ++i) words += "plum ";
  server_.Page("/huge", Page("很大", "<p>" + words + "</p>"));
  std::string frames;
  for (int i = 0; i < 40; ++i) frames += "<iframe srcdoc='<p>plum plum plum plum plum</p>'></iframe>";
  server_.Page("/frames", Page("框架", frames));
  BrowserWindow& window = Open();
  const struct {
    const char* path;
    const char* title;
    std::string count;
  } pages[] = {
      {"/huge", "很大 - Tarvenna", "超过 1000 处"},
      {"/frames", "框架 - Tarvenna", "1/200"},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.path);
    window.WebBrowser1().Navigate(server_.Url(page.path));
    ASSERT_TRUE(RunUntil([&] { return Shows(window, page.title); }, 30s));
    PressCtrlF();
    testing::PressKey("ctrl+a");
    testing::TypeText("plum");
    EXPECT_TRUE(RunUntil([&] { return Count() == page.count; }, 30s)) << Count();
    testing::PressKey("Return");
    testing::PressKey("Escape");
    EXPECT_TRUE(RunUntil([&] { return !Shown() && PageHasTheFocus(); }));
  }
}

// The page is drawn around the field and, once it closes, where it was;
// the status line and the progress bar look the same meanwhile. Both ways
// WebKit draws.
class FindBarDrawing : public FindBar, public ::testing::WithParamInterface<bool> {
 protected:
  FindBarDrawing() : FindBar(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(, FindBarDrawing, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "Composited" : "WithoutCompositing";
});

TEST_P(FindBarDrawing, ThePageIsDrawnAroundTheFieldAndWhereItWas) {
  BrowserWindow& window = Open();
  const int height = gdk_window_get_height(testing::GdkWindowOf(window));
  ASSERT_TRUE(RunUntil([&] { return At(500, 600) == kPageColour; })) << "the page was never drawn";
  const Rgb status = At(1000, height - 10), progress = At(736, 700);
  PressCtrlF();
  testing::TypeText("apple");
  ASSERT_TRUE(Says("1/3"));
  const toolkit::Rect bar = InWindow(Bar());
  const int middle = bar.y + bar.height / 2;
  EXPECT_TRUE(RunUntil([&] { return At(bar.x - 4, middle) == kPageColour; }, 5s))
      << "left of the field: " << At(bar.x - 4, middle);
  EXPECT_TRUE(RunUntil([&] { return At(bar.x + 20, bar.y + bar.height + 4) == kPageColour; }, 5s))
      << "below the field";
  EXPECT_TRUE(RunUntil([&] { return At(500, 600) == kPageColour; }, 5s)) << At(500, 600);
  EXPECT_NE(At(bar.x + bar.width / 2, middle), kPageColour) << "the field is not drawn";
  EXPECT_EQ(At(1000, height - 10), status) << "the status line";
  EXPECT_EQ(At(736, 700), progress) << "the progress bar";
  testing::Screenshot(std::string("find-bar-drawn-") + (GetParam() ? "composited" : "plain"));

  testing::PressKey("Escape");
  ASSERT_TRUE(RunUntil([&] { return !Shown(); }));
  for (const auto& [x, y] : {std::pair{bar.x + bar.width / 2, middle}, {bar.x + 5, bar.y + 5},
                             {500, 600}})
    EXPECT_TRUE(RunUntil([&] { return At(x, y) == kPageColour; }, 5s)) << "at " << x << "," << y << ": " << At(x, y);
  EXPECT_EQ(At(1000, height - 10), status) << "the status line";
  testing::Screenshot(std::string("find-bar-closed-") + (GetParam() ? "composited" : "plain"));
}

// While open, the field is one of the places the Tab key visits: it comes
// before the page, over whose top it lies, both ways round.
TEST_F(FindBar, TabVisitsTheFieldBeforeThePage) {
  BrowserWindow& window = Open();
  PressCtrlF();
  const auto focused = [&]() -> std::string {
    if (FieldHasTheFocus()) return "field";
    if (PageHasTheFocus()) return "page";
    if (gtk_widget_has_focus(window.Command6().widget())) return "Go";
    if (gtk_widget_has_focus(window.Command1().widget())) return "Back";
    GtkWidget* focus = gtk_window_get_focus(testing::GtkWindowOf(window));
    return focus ? G_OBJECT_TYPE_NAME(focus) : "nothing";
  };
  const struct {
    const char* key;
    toolkit::Control& from;
    std::vector<std::string> visits;
  } walks[] = {
      {"Tab", window.Command6(), {"field", "page"}},
      {"shift+Tab", window.Command1(), {"page", "field", "Go"}},
  };
  for (const auto& walk : walks) {
    SCOPED_TRACE(walk.key);
    gtk_widget_grab_focus(walk.from.widget());
    ASSERT_TRUE(RunUntil([&] { return gtk_widget_has_focus(walk.from.widget()); }));
    std::vector<std::string> visited;
    for (std::size_t i = 0; i < walk.visits.size(); ++i) {
      const std::string before = focused();
      testing::PressKey(walk.key);
      RunUntil([&] { return focused() != before; }, 5s);
      visited.push_back(focused());
    }
    EXPECT_EQ(visited, walk.visits);
  }
}

}  // namespace
}  // namespace tarvenna
