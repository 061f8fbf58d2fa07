// The browser's keys and mouse buttons in a page, pressed through the X
// server into a real window on the real engine: what the server is asked
// for, what the caption and status line say, what comes on screen.

#include <gtest/gtest.h>

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/webkit_engine.h"
#include "tests/support/address_box.h"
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
using window::BrowserWindow;

constexpr const char* kDownloading = "正在下载....";
constexpr const char* kDownloaded = "下载完成";

// A red box of 200 by 100 CSS pixels in the page's top left corner.
constexpr int kBoxWidth = 200;
const std::string kBox = "<div style='width:200px;height:100px;background:#f00'></div>";

// Counts the loads a view starts.
struct LoadCount {
  explicit LoadCount(WebKitWebView* view) : view(view) {
    id = g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                            if (event == WEBKIT_LOAD_STARTED) ++static_cast<LoadCount*>(self)->started;
                          }),
                          this);
  }
  ~LoadCount() { g_signal_handler_disconnect(view, id); }
  LoadCount(const LoadCount&) = delete;
  LoadCount& operator=(const LoadCount&) = delete;
  WebKitWebView* view;
  gulong id;
  int started = 0;
};

class PageKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only GTK's printer to a file: the machine has no print service.
    g_object_set(gtk_settings_get_default(), "gtk-print-backends", "file", nullptr);
    server.TitledPage("/home", "首页");
    server.TitledPage("/a", "页面A");
    server.TitledPage("/b", "页面B");
    server.StalledPage("/slow");
    // Shown as far as it came, and then it streams no more.
    server.StalledPage("/streaming", "<!DOCTYPE html><html><head><meta charset=utf-8><title>慢页</title></head><body><p>" +
                                         std::string(4096, 'x') + "</p>");
    server.Page("/zoom", Page("放大", kBox));
    server.Page("/zoom2", Page("再放大", kBox));
    window.Show();
    ASSERT_TRUE(Shows(window, "首页"));
  }
  void TearDown() override {
    EXPECT_TRUE(testing::CloseAll());
    EXPECT_TRUE(testing::PrintDialogs().empty()) << "a print dialog outlived its window";
  }

  static bool Shows(BrowserWindow& in, const std::string& title) {
    const bool shown = RunUntil([&] { return testing::Shows(in, title + " - Tarvenna"); });
    EXPECT_TRUE(shown) << "caption \"" << in.Caption() << "\", status \"" << in.StatusBar1().Text() << "\"";
    return shown;
  }
  void Open(const std::string& path, const std::string& title) {
    window.WebBrowser1().Navigate(server.Url(path));
    ASSERT_TRUE(Shows(window, title));
  }
  int Requested(const std::string& path) const {
    return static_cast<int>(std::count(server.Requests().begin(), server.Requests().end(), path));
  }
  WebKitWebView* View() { return testing::ViewOf(window); }

  // The user clicks into the page, which then has the keyboard focus: near
  // its bottom left corner, away from a dialog over the window's middle.
  void ClickIntoPage(BrowserWindow& in) {
    gtk_window_present(testing::GtkWindowOf(in));
    ASSERT_TRUE(RunUntil([&] { return testing::IsActive(in) && testing::IsMaximized(in); }))
        << "the window never got the focus";
    GtkWidget* page = testing::PageView(in);
    testing::ClickAt(testing::OnScreen(page, 30, gtk_widget_get_allocated_height(page) - 30));
    ASSERT_TRUE(RunUntil([&] { return gtk_widget_has_focus(testing::PageView(in)); }))
        << "the page never got the focus";
  }
  void ClickIntoPage() { ClickIntoPage(window); }

  // One key by its X name, or a mouse button by its number, over the page.
  void Press(const std::string& key, int button = 0, const std::string& holding = "") {
    if (button)
      testing::ClickAt(testing::OnScreen(testing::PageView(window)), button, holding);
    else
      testing::PressKey(key);
  }

  // A smooth scroll over the page's middle, as GTK gets it from a wheel
  // with fine steps or a touchpad, at a time of the test's own (in ms);
  // stop: the touchpad's end of a gesture.
  void SmoothWheel(double dx, double dy, guint state, guint32 time, bool stop = false) {
    GtkWidget* page = testing::PageView(window);
    GdkDisplay* display = gdk_display_get_default();
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    GdkEvent* event = gdk_event_new(GDK_SCROLL);
    event->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(page)));
    event->scroll.time = time;
    event->scroll.x = gtk_widget_get_allocated_width(page) / 2.0;
    event->scroll.y = gtk_widget_get_allocated_height(page) / 2.0;
    event->scroll.state = state;
    event->scroll.direction = GDK_SCROLL_SMOOTH;
    event->scroll.delta_x = dx;
    event->scroll.delta_y = dy;
    event->scroll.is_stop = stop;
    gdk_event_set_device(event, pointer);
    gdk_event_set_source_device(event, pointer);
    gtk_main_do_event(event);
    gdk_event_free(event);
  }

  // Where the user is in the window's history: pages before and after.
  std::pair<int, int> History() {
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(View());
    GList* back = webkit_back_forward_list_get_back_list(list);
    GList* forward = webkit_back_forward_list_get_forward_list(list);
    const std::pair<int, int> lengths{static_cast<int>(g_list_length(back)), static_cast<int>(g_list_length(forward))};
    g_list_free(back);
    g_list_free(forward);
    return lengths;
  }

  // The width on screen of the red box, in pixels, read off the screen.
  static int BoxWidthOnScreen(BrowserWindow& in) {
    GtkWidget* page = testing::PageView(in);
    const testing::ScreenPoint corner = testing::OnScreen(page, 0, 0);
    const int width = gtk_widget_get_allocated_width(page);
    GdkPixbuf* row = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), corner.x, corner.y + 10, width, 1);
    if (!row) return -1;
    const guchar* pixels = gdk_pixbuf_get_pixels(row);
    const int step = gdk_pixbuf_get_n_channels(row);
    int red = 0;
    for (int x = 0; x < width; ++x) {
      const guchar* p = pixels + x * step;
      if (p[0] > 200 && p[1] < 60 && p[2] < 60) ++red;
    }
    g_object_unref(row);
    return red;
  }
  // The box is drawn at the level's size, to a pixel.
  static bool DrawnAt(BrowserWindow& in, double level) {
    const int expected = static_cast<int>(std::lround(kBoxWidth * level));
    return RunUntil([&] { return std::abs(BoxWidthOnScreen(in) - expected) <= 1; });
  }

  testing::HttpServer server;
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  BrowserWindow& window = BrowserWindow::Create(engine);
};

// ---------------------------------------------------------------------------
// Refresh, back and forward: the home page, A, B in the history, the user
// on B, or back on A for the way forward.

struct NavigationCase {
  const char* name;
  const char* key;
  int button;         // instead of the key, when not 0
  bool from_a;        // back on A first
  const char* shows;  // the caption's page afterwards
  int b_requests;     // how often B was asked for, when 1 or more
  std::pair<int, int> history;
};

void PrintTo(const NavigationCase& c, std::ostream* out) { *out << c.name; }

class KeyNavigates : public PageKeys, public ::testing::WithParamInterface<NavigationCase> {};

TEST_P(KeyNavigates, AsTheToolBarDoes) {
  const NavigationCase& c = GetParam();
  Open("/a", "页面A");
  Open("/b", "页面B");
  if (c.from_a) {
    gtk_button_clicked(GTK_BUTTON(window.Command1().widget()));
    ASSERT_TRUE(Shows(window, "页面A"));
  }
  ClickIntoPage();
  const LoadCount loads(View());

  Press(c.key, c.button);

  ASSERT_TRUE(RunUntil([&] { return loads.started > 0; })) << "nothing was loaded";
  EXPECT_TRUE(Shows(window, c.shows));
  // A second step, had there been one, would come only a moment later.
  testing::RunFor(600ms);
  EXPECT_EQ(loads.started, 1);
  EXPECT_TRUE(Shows(window, c.shows));
  if (c.b_requests > 0) {
    EXPECT_EQ(Requested("/b"), c.b_requests);
  }
  EXPECT_EQ(History(), c.history);
  EXPECT_TRUE(gtk_widget_has_focus(testing::PageView(window)));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyNavigates,
    ::testing::Values(NavigationCase{"F5", "F5", 0, false, "页面B", 2, {2, 0}},
                      NavigationCase{"CtrlR", "ctrl+r", 0, false, "页面B", 2, {2, 0}},
                      NavigationCase{"AltLeft", "alt+Left", 0, false, "页面A", 1, {1, 1}},
                      NavigationCase{"BackButton", "", 8, false, "页面A", 1, {1, 1}},
                      NavigationCase{"AltRight", "alt+Right", 0, true, "页面B", -1, {2, 0}},
                      NavigationCase{"ForwardButton", "", 9, true, "页面B", -1, {2, 0}},
                      NavigationCase{"F5OnThePageBefore", "F5", 0, true, "页面A", 1, {1, 1}}),
    [](const ::testing::TestParamInfo<NavigationCase>& info) { return info.param.name; });

// Back or forward with nowhere to go does nothing, as the buttons do.
TEST_F(PageKeys, BackAndForwardWithNowhereToGoDoNothing) {
  ClickIntoPage();
  const LoadCount loads(View());
  const auto requests = server.Requests().size();
  for (const char* key : {"alt+Left", "alt+Right"}) Press(key);
  Press("", 8);
  Press("", 9);
  testing::RunFor(600ms);
  EXPECT_EQ(loads.started, 0);
  EXPECT_EQ(server.Requests().size(), requests);
  EXPECT_TRUE(Shows(window, "首页"));
  EXPECT_EQ(testing::BrowserWindows().size(), 1u);
}

// ---------------------------------------------------------------------------
// Esc stops a page that never finishes, as Stop does; when nothing loads,
// Esc stops nothing.

class EscStops : public PageKeys, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(EscStops, ALoadThatNeverFinishes) {
  const auto [path, caption] = GetParam();
  ClickIntoPage();
  window.WebBrowser1().Navigate(server.Url(path));
  ASSERT_TRUE(RunUntil([&] {
    return window.StatusBar1().Text() == kDownloading && Requested(path) == 1 &&
           window.WebBrowser1().LocationName() == caption;
  })) << window.StatusBar1().Text() << " " << window.WebBrowser1().LocationName();
  ASSERT_TRUE(gtk_widget_has_focus(testing::PageView(window)));

  Press("Escape");

  EXPECT_TRUE(RunUntil([&] { return window.StatusBar1().Text() == kDownloaded; })) << window.StatusBar1().Text();
  EXPECT_EQ(window.Caption(), std::string(caption) + " - Tarvenna");
  EXPECT_EQ(window.ProgressBar1().Value(), window.ProgressBar1().Max());
  EXPECT_EQ(Requested(path), 1);
}

INSTANTIATE_TEST_SUITE_P(Pages, EscStops,
                         ::testing::Values(std::pair{"/slow", "首页"}, std::pair{"/streaming", "慢页"}),
                         [](const auto& info) { return info.index == 0 ? "BeforeItIsShown" : "WhileItIsShown"; });

// ---------------------------------------------------------------------------
// Ctrl+P opens the print dialog the page's print() opens: one, which holds
// no window. A page that prints on the same key adds none.

TEST_F(PageKeys, CtrlPOpensTheDialogThatHoldsNoWindow) {
  server.Page("/print", Page("打印", kBox + "<script>addEventListener('keydown', e => {"
                                           " if (e.ctrlKey && e.key == 'p') { print(); print(); } });</script>"));
  Open("/print", "打印");
  ClickIntoPage();

  Press("ctrl+p");

  ASSERT_TRUE(RunUntil([] { return !testing::PrintDialogs().empty(); })) << "no print dialog";
  testing::Screenshot("ctrl-p");
  Press("ctrl+p");  // the dialog has the focus now: this one is the dialog's
  testing::RunFor(300ms);
  ASSERT_EQ(testing::PrintDialogs().size(), 1u);
  GtkWidget* dialog = testing::PrintDialogs().front();
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), testing::GtkWindowOf(window));
  EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(dialog)));
  EXPECT_EQ(gtk_grab_get_current(), nullptr);

  // The window stays usable meanwhile: its page takes keys.
  ClickIntoPage();
  Press("ctrl+p");
  EXPECT_TRUE(RunUntil([&] { return gtk_window_is_active(GTK_WINDOW(dialog)); }));
  EXPECT_EQ(testing::PrintDialogs().size(), 1u);
  Open("/a", "页面A");

  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  EXPECT_TRUE(RunUntil([] { return testing::PrintDialogs().empty(); }));
}

// ---------------------------------------------------------------------------
// Zoom, measured on screen: the box is drawn at each step's size. It stays
// with the window from page to page; a new window starts at 100 %.

struct ZoomStep {
  const char* key;
  int wheel;  // 4 up, 5 down, with Ctrl held, instead of the key
  double level;
};

TEST_F(PageKeys, ZoomStepsAndStaysWithTheWindow) {
  Open("/zoom", "放大");
  ClickIntoPage();
  ASSERT_TRUE(DrawnAt(window, 1.0)) << BoxWidthOnScreen(window);
  const ZoomStep steps[] = {
      {"ctrl+plus", 0, 1.1},      {"ctrl+equal", 0, 1.2}, {"ctrl+KP_Add", 0, 1.33}, {"ctrl+minus", 0, 1.2},
      {"ctrl+0", 0, 1.0},         {"ctrl+KP_Subtract", 0, 0.9}, {"", 4, 1.0},       {"", 4, 1.1},
      {"", 5, 1.0},               {"", 5, 0.9},           {"ctrl+minus", 0, 0.8},   {"ctrl+minus", 0, 0.67},
      {"ctrl+minus", 0, 0.5},     {"ctrl+minus", 0, 0.3}, {"ctrl+minus", 0, 0.3},   {"ctrl+0", 0, 1.0},
      {"", 4, 1.1},               {"", 4, 1.2},           {"", 4, 1.33},            {"", 4, 1.5},
      {"", 4, 1.7},               {"", 4, 2.0},           {"", 4, 2.4},             {"", 4, 3.0},
      {"ctrl+plus", 0, 3.0},      {"ctrl+0", 0, 1.0},     {"ctrl+plus", 0, 1.1},
  };
  for (const ZoomStep& step : steps) {
    Press(step.key, step.wheel, step.wheel ? "ctrl" : "");
    EXPECT_TRUE(RunUntil([&] { return std::abs(webkit_web_view_get_zoom_level(View()) - step.level) < 1e-9; }))
        << step.key << step.wheel << ": " << webkit_web_view_get_zoom_level(View()) << " for " << step.level;
    // At 300 % the box is wider than it is high on screen: still one row.
    EXPECT_TRUE(DrawnAt(window, step.level))
        << step.key << step.wheel << ": " << BoxWidthOnScreen(window) << " pixels at " << step.level;
  }
  testing::Screenshot("zoomed");

  // The next page, and back: the same size.
  Open("/zoom2", "再放大");
  EXPECT_TRUE(DrawnAt(window, 1.1)) << BoxWidthOnScreen(window);
  gtk_button_clicked(GTK_BUTTON(window.Command1().widget()));
  ASSERT_TRUE(Shows(window, "放大"));
  EXPECT_TRUE(DrawnAt(window, 1.1)) << BoxWidthOnScreen(window);

  // Another window shows its pages at 100 %.
  BrowserWindow& other = BrowserWindow::Create(engine);
  other.Show();
  ASSERT_TRUE(Shows(other, "首页"));
  other.WebBrowser1().Navigate(server.Url("/zoom"));
  ASSERT_TRUE(Shows(other, "放大"));
  EXPECT_TRUE(DrawnAt(other, 1.0)) << BoxWidthOnScreen(other);
  EXPECT_EQ(webkit_web_view_get_zoom_level(testing::ViewOf(other)), 1.0);
  EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(View()), 1.1);
}

// Ctrl with the wheel turned sideways is the page's: it scrolls across, or
// does what it likes with it; the zoom stays. Turned up, it zooms again.
// The X server's test pointer turns the wheel in whole notches (buttons 6
// and 7); a mouse with fine steps tilts it as a smooth scroll across, which
// only GTK's own events can make here.
TEST_F(PageKeys, CtrlWithTheWheelSidewaysIsThePages) {
  server.Page("/wide", Page("宽页", kBox + "<div style='width:5000px;height:10px'></div><script>let across = 0;"
                                         "addEventListener('wheel', e => { if (e.ctrlKey && e.deltaX) ++across; });"
                                         "</script>"));
  Open("/wide", "宽页");
  ClickIntoPage();
  Press("", 6, "ctrl");
  Press("", 7, "ctrl");
  EXPECT_TRUE(RunUntil([&] { return testing::Evaluate(View(), "across") == "2"; }))
      << "the page had " << testing::Evaluate(View(), "across").value_or("?") << " of 2 turns sideways";
  EXPECT_EQ(webkit_web_view_get_zoom_level(View()), 1.0);

  SmoothWheel(1.0, 0.0, GDK_CONTROL_MASK, 1000);
  EXPECT_TRUE(RunUntil([&] { return testing::Evaluate(View(), "across") == "3"; }))
      << "the page had " << testing::Evaluate(View(), "across").value_or("?") << " of 3 turns sideways";
  EXPECT_EQ(webkit_web_view_get_zoom_level(View()), 1.0);

  // Nothing in the page stopped the turns: it has scrolled across.
  EXPECT_TRUE(RunUntil([&] { return testing::Evaluate(View(), "scrollX > 0") == "true"; }));

  Press("", 4, "ctrl");
  EXPECT_TRUE(RunUntil([&] { return std::abs(webkit_web_view_get_zoom_level(View()) - 1.1) < 1e-9; }))
      << webkit_web_view_get_zoom_level(View());
  EXPECT_EQ(testing::Evaluate(View(), "across"), "3");
}

// A wheel with fine steps zooms a step for each whole notch turned with
// Ctrl held. What is left of a notch goes with its gesture: when the
// touchpad says the gesture has ended, when half a second passes without
// a turn, or when the wheel turns without Ctrl.
struct Turn {
  double notches;   // up is less than 0
  unsigned at_ms;   // when
  bool ctrl = true;
  bool stop = false;  // the touchpad's end of a gesture, after the turn
};

struct Gesture {
  const char* name;
  std::vector<Turn> turns;
  double level;  // the zoom after them
};

const Gesture kGestures[] = {
    {"WholeNotchesInOneGesture", {{-0.6, 0}, {-0.6, 50}, {-0.6, 100}, {-0.6, 150}}, 1.2},
    {"FractionsAddUpInOneGesture", {{-0.4, 0}, {-0.4, 300}, {-0.4, 600}}, 1.1},
    {"EndedGestureLeavesNoFraction", {{-0.6, 0, true, true}, {-0.6, 100}}, 1.0},
    {"PauseLeavesNoFraction", {{-0.6, 0}, {-0.6, 700}}, 1.0},
    {"TurnWithoutCtrlLeavesNoFraction", {{-0.6, 0}, {-0.3, 50, false}, {-0.6, 100}}, 1.0},
    {"NotchesOutAfterAnEndedGestureIn", {{-1.5, 0, true, true}, {0.6, 100}, {0.6, 150}}, 1.0},
};

void PrintTo(const Gesture& gesture, std::ostream* out) { *out << gesture.name; }

class WheelGestures : public PageKeys, public ::testing::WithParamInterface<Gesture> {};

TEST_P(WheelGestures, ZoomByWholeNotchesOfOneGesture) {
  Open("/zoom", "放大");
  ClickIntoPage();
  ASSERT_EQ(webkit_web_view_get_zoom_level(View()), 1.0);
  // An earlier gesture that has ended long before.
  SmoothWheel(0.0, -0.9, GDK_CONTROL_MASK, 0);
  SmoothWheel(0.0, 0.0, GDK_CONTROL_MASK, 10, true);
  constexpr unsigned kStart = 5000;
  for (const Turn& turn : GetParam().turns) {
    SmoothWheel(0.0, turn.notches, turn.ctrl ? GDK_CONTROL_MASK : 0, kStart + turn.at_ms);
    if (turn.stop) SmoothWheel(0.0, 0.0, turn.ctrl ? GDK_CONTROL_MASK : 0, kStart + turn.at_ms + 10, true);
  }
  EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(View()), GetParam().level);
  EXPECT_TRUE(DrawnAt(window, GetParam().level)) << BoxWidthOnScreen(window);
}

INSTANTIATE_TEST_SUITE_P(Gestures, WheelGestures, ::testing::ValuesIn(kGestures),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A page may take the keys for itself, as in other browsers.

// A game that uses F5 itself: F5 does not refresh, Ctrl+R does.
TEST_F(PageKeys, APageThatTakesF5KeepsIt) {
  server.Page("/game", Page("游戏", "<script>let seen = 0; addEventListener('keydown', e => {"
                                   " if (e.key == 'F5') { e.preventDefault(); ++seen; } });</script>"));
  Open("/game", "游戏");
  ClickIntoPage();
  const LoadCount loads(View());

  Press("F5");
  ASSERT_TRUE(RunUntil([&] { return testing::Evaluate(View(), "seen") == "1"; }));
  Press("ctrl+r");
  ASSERT_TRUE(RunUntil([&] { return loads.started > 0; }));
  EXPECT_TRUE(Shows(window, "游戏"));
  EXPECT_EQ(loads.started, 1);
  EXPECT_EQ(Requested("/game"), 2);
}

// A page that takes every key and every mouse event: none of its keys
// acts, while going back and forward, by key or button, and Ctrl with the
// wheel are the browser's alone, and the tool bar works as ever.
TEST_F(PageKeys, APageThatTakesEveryKeyKeepsThemButNotTheMouseButtons) {
  server.Page("/greedy",
              Page("贪婪", kBox + "<input id=field><script>let seen = 0;"
                                  "for (const type of ['keydown', 'keypress', 'keyup', 'wheel', 'mousewheel',"
                                  " 'mousedown', 'mouseup', 'auxclick', 'click', 'contextmenu'])"
                                  "  addEventListener(type, e => { e.preventDefault(); e.stopImmediatePropagation();"
                                  "   if (type == 'keydown') ++seen; }, {capture: true, passive: false});"
                                  "onblur = () => field.focus(); field.focus();</script>"));
  Open("/a", "页面A");
  Open("/greedy", "贪婪");
  ClickIntoPage();
  const LoadCount loads(View());
  const auto requests = server.Requests().size();
  const std::vector<std::string> keys = {"F5",         "ctrl+r", "Escape",          "ctrl+p",
                                         "ctrl+plus",  "ctrl+equal", "ctrl+KP_Add", "ctrl+minus", "ctrl+0"};
  for (const std::string& key : keys) Press(key);
  // The page has had every key, and WebKit has handed none back.
  ASSERT_TRUE(RunUntil([&] { return testing::Evaluate(View(), "seen") == std::to_string(keys.size()); }))
      << testing::Evaluate(View(), "seen").value_or("?");
  testing::RunFor(600ms);
  EXPECT_EQ(loads.started, 0);
  EXPECT_EQ(server.Requests().size(), requests);
  EXPECT_TRUE(testing::PrintDialogs().empty());
  EXPECT_EQ(webkit_web_view_get_zoom_level(View()), 1.0);

  Press("", 4, "ctrl");
  EXPECT_TRUE(DrawnAt(window, 1.1)) << BoxWidthOnScreen(window);
  Press("", 8);
  EXPECT_TRUE(Shows(window, "页面A"));
  EXPECT_EQ(History(), std::make_pair(1, 1));
  Press("", 9);
  EXPECT_TRUE(Shows(window, "贪婪"));
  ClickIntoPage();
  Press("alt+Left");
  EXPECT_TRUE(Shows(window, "页面A"));
  gtk_button_clicked(GTK_BUTTON(window.Command2().widget()));
  EXPECT_TRUE(Shows(window, "贪婪"));
  gtk_button_clicked(GTK_BUTTON(window.Command3().widget()));
  EXPECT_TRUE(RunUntil([&] { return Requested("/greedy") >= 2; }));
  EXPECT_TRUE(Shows(window, "贪婪"));
}

// ---------------------------------------------------------------------------
// Keys in the address box are the box's, even while the page pulls the
// focus back to itself: F5 there refreshes nothing, Ctrl+plus zooms
// nothing, Alt+Left goes nowhere.

TEST_F(PageKeys, KeysInTheAddressBoxAreTheBoxs) {
  server.Page("/thief", Page("小偷", "<input id=field><script>field.focus(); onblur = () => field.focus();"
                                    "setInterval(() => { focus(); field.focus(); }, 10);</script>"));
  Open("/a", "页面A");
  Open("/thief", "小偷");
  testing::ClickIntoAddressBox(window);
  const LoadCount loads(View());
  const auto requests = server.Requests().size();
  for (const char* key : {"F5", "ctrl+r", "alt+Left", "ctrl+plus", "ctrl+minus", "Escape", "ctrl+a"})
    testing::PressKey(key);
  testing::TypeText("abc");
  ASSERT_TRUE(RunUntil([&] { return window.Combo1().Text() == "abc"; })) << window.Combo1().Text();
  testing::RunFor(600ms);
  EXPECT_EQ(gtk_window_get_focus(testing::GtkWindowOf(window)), window.Combo1().Entry());
  EXPECT_EQ(loads.started, 0);
  EXPECT_EQ(server.Requests().size(), requests);
  EXPECT_EQ(webkit_web_view_get_zoom_level(View()), 1.0);
  EXPECT_TRUE(Shows(window, "小偷"));

  // In the page's own text field the keys are the browser's again.
  ClickIntoPage();
  Press("ctrl+r");
  EXPECT_TRUE(RunUntil([&] { return Requested("/thief") == 2; }));
  EXPECT_TRUE(Shows(window, "小偷"));
}

}  // namespace
}  // namespace tarvenna
