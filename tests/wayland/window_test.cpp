// A browser window on a Wayland desktop, as the compositor shows it: the
// window maximised below the desktop's panel, its controls and status line
// where they belong, an address typed on the keyboard, and the new window a
// page opens. Keys and clicks go through the compositor's seat; what is
// seen is read from the compositor's own picture of its output.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gdk/gdk.h>
#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <gdkmm/window.h>

#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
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
  Gtk::Widget& (*of)(BrowserWindow&);
  int x, y, width, height;
};
const Placed kPlaced[] = {
    {"Command1", [](BrowserWindow& w) -> Gtk::Widget& { return w.Command1(); }, 8, 8, 33, 41},
    {"Command2", [](BrowserWindow& w) -> Gtk::Widget& { return w.Command2(); }, 48, 8, 33, 41},
    {"Command3", [](BrowserWindow& w) -> Gtk::Widget& { return w.Command3(); }, 96, 8, 33, 41},
    {"Command4", [](BrowserWindow& w) -> Gtk::Widget& { return w.Command4(); }, 144, 8, 33, 41},
    {"Command5", [](BrowserWindow& w) -> Gtk::Widget& { return w.Command5(); }, 192, 8, 33, 41},
    {"Combo1", [](BrowserWindow& w) -> Gtk::Widget& { return w.Combo1(); }, 240, 24, 385, 20},
    {"Command6", [](BrowserWindow& w) -> Gtk::Widget& { return w.Command6(); }, 632, 24, 65, 25},
    {"WebBrowser1", [](BrowserWindow& w) -> Gtk::Widget& { return w.WebBrowser1().Widget(); }, 0, 56, 1017, 649},
    {"ProgressBar1", [](BrowserWindow& w) -> Gtk::Widget& { return w.ProgressBar1(); }, 680, 696, 112, 17},
};

std::string Describe(const Gdk::Rectangle& r) {
  return std::to_string(r.get_width()) + "x" + std::to_string(r.get_height()) + " at " + std::to_string(r.get_x()) +
         "," + std::to_string(r.get_y());
}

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
  Gdk::Rectangle place;
};

class WaylandWindow : public ::testing::Test {
 protected:
  WaylandWindow() : engine_(engine::EngineSettings{server_.Url("/home")}) {
    server_.Page("/home", Page("Red", "#ff0000"));
    testing::wayland::ParkPointer();
  }
  ~WaylandWindow() override { EXPECT_TRUE(testing::CloseAll()) << "a closed window stayed"; }

  static Gdk::Rectangle Output() {
    Gdk::Rectangle output;
    Gdk::Display::get_default()->get_monitor(0)->get_geometry(output);
    return output;
  }

  BrowserWindow& ShowMaximised() {
    BrowserWindow& window = BrowserWindow::Create(engine_);
    window.Show();
    EXPECT_TRUE(RunUntil([&] {
      return window.is_maximized() && window.get_window()->get_width() == Output().get_width();
    })) << "the window was not maximised";
    return window;
  }

  static Seen Look(BrowserWindow& window) {
    std::optional<Seen> seen;
    RunUntil([&] {
      Screenshot shot;
      if (auto place = Locate(window, shot)) seen = Seen{shot, *place};
      return seen.has_value();
    });
    if (!seen) {
      Screenshot().Keep(TestName() + ".unlocated");
      throw std::runtime_error("the compositor never showed the window as it draws itself");
    }
    return *seen;
  }

  // The top left corner of the client area on the output.
  static Gdk::Point ClientOrigin(BrowserWindow& window, const Seen& seen) {
    int x = 0, y = 0;
    window.Form().translate_coordinates(window, 0, 0, x, y);
    return Gdk::Point(seen.place.get_x() + x, seen.place.get_y() + y);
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
  const Gdk::Rectangle output = Output();
  EXPECT_EQ(seen.place.get_x(), 0) << Describe(seen.place);
  EXPECT_EQ(seen.place.get_width(), output.get_width()) << Describe(seen.place);
  EXPECT_EQ(seen.place.get_y() + seen.place.get_height(), output.get_height()) << Describe(seen.place);
  const int panel = seen.place.get_y();
  EXPECT_GT(panel, 0) << "the window covers the panel";
  EXPECT_LT(panel, 64) << "the window lies " << panel << " pixels below the top";

  // What GTK gave the window is what the compositor shows.
  EXPECT_EQ(window.get_allocated_width(), seen.place.get_width());
  EXPECT_EQ(window.get_allocated_height(), seen.place.get_height());
  const Gdk::Point client = ClientOrigin(window, seen);
  EXPECT_EQ(client.get_x(), 0);
  EXPECT_GT(client.get_y(), panel) << "no title bar above the tool bar";
  EXPECT_EQ(window.Form().get_allocated_width(), output.get_width());
  EXPECT_EQ(client.get_y() + window.Form().get_allocated_height(), output.get_height());
}

// Reads the compositor's picture of a rectangle of the client area.
int CountPixels(const Seen& seen, Gdk::Point client, int x, int y, int width, int height, bool (*counted)(const Rgb&)) {
  int n = 0;
  for (int j = y; j < y + height; ++j)
    for (int i = x; i < x + width; ++i)
      if (client.get_y() + j < seen.shot.Height() && counted(seen.shot.At(client.get_x() + i, client.get_y() + j))) ++n;
  return n;
}
bool Greenish(const Rgb& c) { return c.g > c.r + 40 && c.g > c.b + 40; }
bool Reddish(const Rgb& c) { return c.r > c.g + 80 && c.r > c.b + 80; }
bool Ink(const Rgb& c) { return std::max({c.r, c.g, c.b}) < 110; }
bool PageRed(const Rgb& c) { return c == kRed; }

TEST_F(WaylandWindow, TheUserSeesTheControlsAndTheStatusLineWhereTheyBelong) {
  BrowserWindow& window = ShowMaximised();
  ASSERT_TRUE(RunUntil([&] { return testing::Shows(window, "Red - Tarvenna"); })) << window.get_title();
  for (const Placed& p : kPlaced) {
    const Gdk::Rectangle r = window.Form().ChildRect(p.of(window));
    EXPECT_TRUE(r.get_x() == p.x && r.get_y() == p.y && r.get_width() == p.width && r.get_height() == p.height)
        << p.name << " lies at " << Describe(r);
  }
  const int client_height = window.Form().get_allocated_height();
  const Gdk::Rectangle status = window.Form().ChildRect(window.StatusBar1());
  EXPECT_TRUE(status.get_x() == 0 && status.get_y() == client_height - 20 && status.get_width() == 1024 &&
              status.get_height() == 20)
      << "StatusBar1 lies at " << Describe(status);

  // Let the page's own drawing settle before the picture is taken.
  ASSERT_TRUE(RunUntil([&] {
    const Seen seen = Look(window);
    return CountPixels(seen, ClientOrigin(window, seen), 500, 300, 1, 1, PageRed) == 1;
  })) << "the page never came into sight";
  const Seen seen = Look(window);
  seen.shot.Keep(TestName());
  const Gdk::Point client = ClientOrigin(window, seen);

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
      ASSERT_NE(seen.shot.At(client.get_x() + x, client.get_y() + y),
                seen.shot.At(client.get_x() + x + 2, client.get_y() + y))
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
  ASSERT_TRUE(RunUntil([&] { return testing::Shows(window, "Red - Tarvenna"); })) << window.get_title();
  ASSERT_TRUE(RunUntil([&] { return window.is_active(); })) << "the window never got the keyboard";
  const Seen seen = Look(window);
  const Gdk::Point client = ClientOrigin(window, seen);

  testing::wayland::ClickAt(client.get_x() + 240 + 100, client.get_y() + 24 + 10);
  ASSERT_TRUE(RunUntil([&] {
    Gtk::Widget* focus = window.get_focus();
    return focus && focus->is_ancestor(window.Combo1());
  })) << "the click did not reach the address box";
  testing::wayland::PressKey("ctrl+a");
  testing::wayland::TypeText(server_.HostPort("/typed"));
  testing::wayland::PressKey("Return");
  ASSERT_TRUE(RunUntil([&] { return testing::Shows(window, "Typed - Tarvenna"); })) << window.get_title();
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
  ASSERT_TRUE(RunUntil([&] { return testing::Shows(first, "Opener - Tarvenna"); })) << first.get_title();
  const Seen before = Look(first);
  const Gdk::Point client = ClientOrigin(first, before);
  ASSERT_TRUE(RunUntil([&] {
    const Seen now = Look(first);
    return CountPixels(now, client, 500, 300, 1, 1, [](const Rgb& c) { return c == kBlue; }) == 1;
  })) << "the opener never came into sight";

  testing::wayland::ClickAt(client.get_x() + 500, client.get_y() + 300);
  ASSERT_TRUE(RunUntil([&] { return testing::BrowserWindows().size() == 2; })) << "no second window";
  BrowserWindow* second = nullptr;
  for (BrowserWindow* w : testing::BrowserWindows())
    if (w != &first) second = w;
  ASSERT_TRUE(RunUntil([&] {
    return testing::Shows(*second, "Opened - Tarvenna") && second->is_maximized() &&
           second->get_window()->get_width() == Output().get_width();
  })) << second->get_title();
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
  EXPECT_EQ(first.get_title(), "Opener - Tarvenna");

  // Closing the first leaves the second as it was.
  first.close();
  ASSERT_TRUE(RunUntil([&] { return testing::BrowserWindows().size() == 1; }));
  ASSERT_EQ(testing::BrowserWindows().front(), second);
  EXPECT_TRUE(testing::Shows(*second, "Opened - Tarvenna"));
  const Seen left = Look(*second);
  left.shot.Keep(TestName() + ".left");
  EXPECT_TRUE(left.place == before.place) << Describe(left.place);
}

}  // namespace
}  // namespace tarvenna
