// A browser window on a Wayland desktop, as the compositor shows it: the
// window maximised below the desktop's panel, its controls and status line
// where they belong, an address typed on the keyboard, and the new window a
// page opens. Keys and clicks go through the compositor's seat; what is
// seen is read from the compositor's own picture of its output.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/widgets.h"
#include "tests/wayland/compositor.h"
#include "window/browser_window.h"

namespace tarvenna {
namespace {

using namespace std::chrono_literals;
using testing::RunUntil;
using testing::wayland::Locate;
using testing::wayland::Rgb;
using testing::wayland::Screenshot;
using window::BrowserWindow;

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 128, 0}, kBlue{0, 0, 255};

std::string Page(const std::string& title, const char* colour, const std::string& body = "") {
  return "<!DOCTYPE html><html style='background:" + std::string(colour) + "'><head><meta charset=utf-8><title>" +
         title + "</title></head><body style='margin:0'>" + body + "</body></html>";
}

// The controls that keep their place, in pixels of the client area.
struct Placed {
  const char* name;
  toolkit::Control& (*of)(BrowserWindow&);
  int x, y, width, height;
};
const Placed kPlaced[] = {
    {"Command1", [](BrowserWindow& w) -> toolkit::Control& { return w.Command1(); }, 8, 8, 33, 41},
    {"Command2", [](BrowserWindow& w) -> toolkit::Control& { return w.Command2(); }, 48, 8, 33, 41},
    {"Command3", [](BrowserWindow& w) -> toolkit::Control& { return w.Command3(); }, 96, 8, 33, 41},
    {"Command4", [](BrowserWindow& w) -> toolkit::Control& { return w.Command4(); }, 144, 8, 33, 41},
    {"Command5", [](BrowserWindow& w) -> toolkit::Control& { return w.Command5(); }, 192, 8, 33, 41},
    {"Combo1", [](BrowserWindow& w) -> toolkit::Control& { return w.Combo1(); }, 240, 24, 385, 20},
    {"Command6", [](BrowserWindow& w) -> toolkit::Control& { return w.Command6(); }, 632, 24, 65, 25},
    {"WebBrowser1", [](BrowserWindow& w) -> toolkit::Control& { return w.WebBrowser1().Widget(); }, 0, 56, 1017, 649},
    {"ProgressBar1", [](BrowserWindow& w) -> toolkit::Control& { return w.ProgressBar1(); }, 680, 696, 112, 17},
};

std::string Describe(const toolkit::Rect& r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height) + " at " + std::to_string(r.x) + "," +
         std::to_string(r.y);
}

// A point on the output.
struct Point {
  int x, y;
};

// The name of the running test, for the pictures it keeps.
std::string TestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  if (const char* locale = std::getenv("LC_ALL")) name += std::string(".") + locale;
  return name;
}

// The compositor's picture once it shows a window as the window draws
// itself, and where it shows it.
struct Seen {
  Screenshot shot;
  toolkit::Rect place;
};

class WaylandWindow : public ::testing::Test {
 protected:
  WaylandWindow() : engine_(engine::EngineSettings{server_.Url("/home")}) {
    server_.Page("/home", Page("Red", "#ff0000"));
    testing::wayland::ParkPointer();
  }
  ~WaylandWindow() override { EXPECT_TRUE(testing::CloseAll()) << "a closed window stayed"; }

  static toolkit::Rect Output() {
    GdkRectangle output;
    gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &output);
    return toolkit::Rect{output.x, output.y, output.width, output.height};
  }

  BrowserWindow& ShowMaximised() {
    BrowserWindow& window = BrowserWindow::Create(engine_);
    window.Show();
    EXPECT_TRUE(RunUntil([&] {
      return testing::IsMaximized(window) &&
             gdk_window_get_width(testing::GdkWindowOf(window)) == Output().width;
    })) << "the window was not maximised";
    return window;
  }

  static Seen Look(BrowserWindow& window) {
    std::optional<Seen> seen;
    RunUntil([&] {
      Screenshot shot;
      if (auto place = Locate(window.widget(), shot)) seen = Seen{shot, *place};
      return seen.has_value();
    });
    if (!seen) {
      Screenshot().Keep(TestName() + ".unlocated");
      throw std::runtime_error("the compositor never showed the window as it draws itself");
    }
    return *seen;
  }

  // The top left corner of the client area on the output.
  static Point ClientOrigin(BrowserWindow& window, const Seen& seen) {
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(window.Form().widget(), window.widget(), 0, 0, &x, &y);
    return Point{seen.place.x + x, seen.place.y + y};
  }

  testing::HttpServer server_;
  engine::WebKitEngine engine_;
};

// GNOME, like weston's desktop shell, keeps a panel along the top: the
// maximised window takes the whole rest of the output, and draws its own
// title bar at the top of it.
TEST_F(WaylandWindow, MaximisedItTakesTheWholeOutputButThePanel) {
  BrowserWindow& window = ShowMaximised();
  const Seen seen = Look(window);
  seen.shot.Keep(TestName());
  const toolkit::Rect output = Output();
  EXPECT_EQ(seen.place.x, 0) << Describe(seen.place);
  EXPECT_EQ(seen.place.width, output.width) << Describe(seen.place);
  EXPECT_EQ(seen.place.y + seen.place.height, output.height) << Describe(seen.place);
  const int panel = seen.place.y;
  EXPECT_GT(panel, 0) << "the window covers the panel";
  EXPECT_LT(panel, 64) << "the window lies " << panel << " pixels below the top";

  // What GTK gave the window is what the compositor shows.
  EXPECT_EQ(gtk_widget_get_allocated_width(window.widget()), seen.place.width);
  EXPECT_EQ(gtk_widget_get_allocated_height(window.widget()), seen.place.height);
  const Point client = ClientOrigin(window, seen);
  EXPECT_EQ(client.x, 0);
  EXPECT_GT(client.y, panel) << "no title bar above the tool bar";
  EXPECT_EQ(window.Form().Width(), output.width);
  EXPECT_EQ(client.y + window.Form().Height(), output.height);
}

// Reads the compositor's picture of a rectangle of the client area.
int CountPixels(const Seen& seen, Point client, int x, int y, int width, int height, bool (*counted)(const Rgb&)) {
  int n = 0;
  for (int j = y; j < y + height; ++j)
    for (int i = x; i < x + width; ++i)
      if (client.y + j < seen.shot.Height() && counted(seen.shot.At(client.x + i, client.y + j))) ++n;
  return n;
}
bool Greenish(const Rgb& c) { return c.g > c.r + 40 && c.g > c.b + 40; }
bool Reddish(const Rgb& c) { return c.r > c.g + 80 && c.r > c.b + 80; }
bool Ink(const Rgb& c) { return std::max({c.r, c.g, c.b}) < 110; }
bool PageRed(const Rgb& c) { return c == kRed; }

TEST_F(WaylandWindow, TheUserSeesTheControlsAndTheStatusLineWhereTheyBelong) {
  BrowserWindow& window = ShowMaximised();
  ASSERT_TRUE(RunUntil([&] { return testing::Shows(window, "Red - Tarvenna"); })) << window.Caption();
  for (const Placed& p : kPlaced) {
    const toolkit::Rect r = window.Form().ChildRect(p.of(window));
    EXPECT_TRUE(r.x == p.x && r.y == p.y && r.width == p.width && r.height == p.height)
        << p.name << " lies at " << Describe(r);
  }
  const int client_height = window.Form().Height();
  const toolkit::Rect status = window.Form().ChildRect(window.StatusBar1());
  EXPECT_TRUE(status.x == 0 && status.y == client_height - 20 && status.width == 1024 &&
              status.height == 20)
      << "StatusBar1 lies at " << Describe(status);

  // Let the page's own drawing settle before the picture is taken.
  ASSERT_TRUE(RunUntil([&] {
    const Seen seen = Look(window);
    return CountPixels(seen, ClientOrigin(window, seen), 500, 300, 1, 1, PageRed) == 1;
  })) << "the page never came into sight";
  const Seen seen = Look(window);
  seen.shot.Keep(TestName());
  const Point client = ClientOrigin(window, seen);

  // The pictures on the buttons: green arrows and house, a red sign.
  for (const char* name : {"Command1", "Command2", "Command3", "Command5"}) {
    const auto& p = *std::find_if(std::begin(kPlaced), std::end(kPlaced),
                                  [&](const Placed& c) { return c.name == std::string(name); });
    EXPECT_GT(CountPixels(seen, client, p.x, p.y, p.width, p.height, Greenish), 40) << name << "'s picture";
  }
  EXPECT_GT(CountPixels(seen, client, 144, 8, 33, 41, Reddish), 40) << "Command4's picture";
  // The separator lines, each set off against the background beside it.
  for (int x : {88, 184, 232})
    for (int y = 8; y < 48; ++y)
      ASSERT_NE(seen.shot.At(client.x + x, client.y + y),
                seen.shot.At(client.x + x + 2, client.y + y))
          << "no line at " << x << "," << y;
  // The status line shows its text, "下载完成", at the bottom of the window.
  EXPECT_GT(CountPixels(seen, client, 0, client_height - 20, 200, 20, Ink), 20) << "no text in the status line";
  EXPECT_LT(CountPixels(seen, client, 0, client_height - 20, 1024, 20, PageRed), 1024 * 20 / 2)
      << "the page covers the status line";
  // The progress bar, full, over the page where it reaches into it.
  const int bar_row = std::min(700, client_height - 1);
  EXPECT_EQ(CountPixels(seen, client, 682, bar_row, 108, 1, PageRed), 0)
      << "the page covers the progress bar at row " << bar_row;
}

TEST_F(WaylandWindow, AnAddressTypedOnTheKeyboardIsOpened) {
  server_.Page("/typed", Page("Typed", "#008000"));
  BrowserWindow& window = ShowMaximised();
  ASSERT_TRUE(RunUntil([&] { return testing::Shows(window, "Red - Tarvenna"); })) << window.Caption();
  ASSERT_TRUE(RunUntil([&] { return testing::IsActive(window); })) << "the window never got the keyboard";
  const Seen seen = Look(window);
  const Point client = ClientOrigin(window, seen);

  testing::wayland::ClickAt(client.x + 240 + 100, client.y + 24 + 10);
  ASSERT_TRUE(RunUntil([&] {
    GtkWidget* focus = gtk_window_get_focus(testing::GtkWindowOf(window));
    return focus && gtk_widget_is_ancestor(focus, window.Combo1().widget());
  })) << "the click did not reach the address box";
  testing::wayland::PressKey("ctrl+a");
  testing::wayland::TypeText(server_.HostPort("/typed"));
  testing::wayland::PressKey("Return");
  ASSERT_TRUE(RunUntil([&] { return testing::Shows(window, "Typed - Tarvenna"); })) << window.Caption();
  EXPECT_EQ(window.Combo1().Text(), server_.Url("/typed"));
  ASSERT_EQ(window.Combo1().ListCount(), 1);
  EXPECT_EQ(window.Combo1().List(0), server_.Url("/typed"));
  EXPECT_TRUE(RunUntil([&] {
    const Seen now = Look(window);
    now.shot.Keep(TestName());
    return CountPixels(now, ClientOrigin(window, now), 500, 300, 1, 1, [](const Rgb& c) { return c == kGreen; }) == 1;
  })) << "the typed page never came into sight";
}

// A page's script, run by a click, opens a second window: a toplevel of
// its own, maximised like the first, over it, and independent of it.
TEST_F(WaylandWindow, APageOpensANewMaximisedWindowOfItsOwn) {
  server_.Page("/opener", Page("Opener", "#0000ff",
                               "<div onclick=\"window.open('/opened')\" "
                               "style='position:fixed;inset:0'></div>"));
  server_.Page("/opened", Page("Opened", "#008000"));
  BrowserWindow& first = ShowMaximised();
  first.WebBrowser1().Navigate(server_.Url("/opener"));
  ASSERT_TRUE(RunUntil([&] { return testing::Shows(first, "Opener - Tarvenna"); })) << first.Caption();
  const Seen before = Look(first);
  const Point client = ClientOrigin(first, before);
  ASSERT_TRUE(RunUntil([&] {
    const Seen now = Look(first);
    return CountPixels(now, client, 500, 300, 1, 1, [](const Rgb& c) { return c == kBlue; }) == 1;
  })) << "the opener never came into sight";

  testing::wayland::ClickAt(client.x + 500, client.y + 300);
  ASSERT_TRUE(RunUntil([&] { return testing::BrowserWindows().size() == 2; })) << "no second window";
  BrowserWindow* second = nullptr;
  for (BrowserWindow* w : testing::BrowserWindows())
    if (w != &first) second = w;
  ASSERT_TRUE(RunUntil([&] {
    return testing::Shows(*second, "Opened - Tarvenna") && testing::IsMaximized(*second) &&
           gdk_window_get_width(testing::GdkWindowOf(*second)) == Output().width;
  })) << second->Caption();
  testing::wayland::ParkPointer();

  const Seen opened = Look(*second);
  EXPECT_TRUE(opened.place == before.place)
      << "the second window lies at " << Describe(opened.place) << ", the first at " << Describe(before.place);
  EXPECT_TRUE(RunUntil([&] {
    const Seen now = Look(*second);
    now.shot.Keep(TestName() + ".opened");
    return CountPixels(now, ClientOrigin(*second, now), 500, 300, 1, 1, [](const Rgb& c) { return c == kGreen; }) == 1;
  })) << "the second window's page is not in sight over the first";
  EXPECT_EQ(second->Combo1().ListCount(), 0);
  EXPECT_EQ(first.Caption(), "Opener - Tarvenna");

  // Closing the first leaves the second as it was.
  first.Close();
  ASSERT_TRUE(RunUntil([&] { return testing::BrowserWindows().size() == 1; }));
  ASSERT_EQ(testing::BrowserWindows().front(), second);
  EXPECT_TRUE(testing::Shows(*second, "Opened - Tarvenna"));
  const Seen left = Look(*second);
  left.shot.Keep(TestName() + ".left");
  EXPECT_TRUE(left.place == before.place) << Describe(left.place);
}

// The title bar GTK draws on this desktop reads the caption left to right,
// " - Tarvenna" last, whatever the page's name: a name with a right-to-left
// override, or in a right-to-left script, draws as the same caption in
// plain left-to-right text does.
TEST_F(WaylandWindow, TheTitleBarReadsLeftToRightWithTheSuffixLast) {
  const struct {
    std::string title;  // the page's
    std::string reads;  // what the title bar must read
  } titles[] = {
      {"\u202E" "efas gnp.exe", "exe.png safe - Tarvenna"},
      {"\u05E9\u05DC\u05D5\u05DD 1", "\u202D" "1 \u05DD\u05D5\u05DC\u05E9" "\u202C - Tarvenna"},
  };
  for (std::size_t i = 0; i < std::size(titles); ++i)
    server_.Page("/" + std::to_string(i), Page(titles[i].title, "#ff0000"));
  BrowserWindow& window = ShowMaximised();
  ASSERT_TRUE(RunUntil([&] { return testing::Shows(window, "Red - Tarvenna"); })) << window.Caption();
  const Seen seen = Look(window);
  const Point client = ClientOrigin(window, seen);
  const toolkit::Rect bar{seen.place.x, seen.place.y, seen.place.width, client.y - seen.place.y};
  ASSERT_GT(bar.height, 0) << "no title bar";
  const auto strip = [&](const Screenshot& shot) {
    return base::GRef<GdkPixbuf>::Adopt(gdk_pixbuf_new_subpixbuf(shot.Picture(), bar.x, bar.y, bar.width, bar.height));
  };
  const auto same = [](GdkPixbuf* a, GdkPixbuf* b) {
    for (int y = 0; y < gdk_pixbuf_get_height(a); ++y)
      if (std::memcmp(gdk_pixbuf_get_pixels(a) + y * gdk_pixbuf_get_rowstride(a),
                      gdk_pixbuf_get_pixels(b) + y * gdk_pixbuf_get_rowstride(b),
                      static_cast<std::size_t>(gdk_pixbuf_get_width(a) * gdk_pixbuf_get_n_channels(a))) != 0)
        return false;
    return true;
  };

  for (std::size_t i = 0; i < std::size(titles); ++i) {
    SCOPED_TRACE(titles[i].reads);
    // What the title bar must read, drawn from a caption in plain text.
    // Look() has the window draw a frame and waits until the compositor
    // shows it: a new caption alone was not drawn on this desktop.
    const Screenshot before;
    window.SetCaption(titles[i].reads);
    std::optional<Screenshot> reads;
    ASSERT_TRUE(RunUntil([&] {
      Look(window);
      reads.emplace();
      return !same(strip(*reads).get(), strip(before).get());
    })) << "the title bar never changed";

    window.WebBrowser1().Navigate(server_.Url("/" + std::to_string(i)));
    std::optional<Screenshot> drawn;
    EXPECT_TRUE(RunUntil([&] {
      if (window.WebBrowser1().LocationName() != titles[i].title || !window.Caption().ends_with(" - Tarvenna"))
        return false;
      Look(window);
      drawn.emplace();
      return same(strip(*drawn).get(), strip(*reads).get());
    })) << "the title bar reads otherwise";
    reads->Keep(TestName() + "." + std::to_string(i) + ".reads");
    if (drawn) drawn->Keep(TestName() + "." + std::to_string(i) + ".drawn");
  }
}

}  // namespace
}  // namespace tarvenna
