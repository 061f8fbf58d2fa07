// Where a user finds every control of a browser window, maximised on a
// 1024 x 768 display and restored, what the window draws itself, its
// pictures and the order of the Tab key.

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gdkmm/pixbuf.h>
#include <glibmm/main.h>
#include <gdkmm/window.h>
#include <gtkmm/settings.h>

#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/address_box.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "window/browser_window.h"

namespace tarvenna {
namespace {

using namespace std::chrono_literals;
using testing::RunUntil;
using window::BrowserWindow;

// A page that fills the browser with one colour a control can be told from.
constexpr const char* kRedPage =
    "<!DOCTYPE html><html style='background:#ff0000'><head><title>Red</title></head><body></body></html>";

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

struct Shot {
  Glib::RefPtr<Gdk::Pixbuf> pixbuf;
  Rgb At(int x, int y) const {
    const guint8* p = pixbuf->get_pixels() + y * pixbuf->get_rowstride() + x * pixbuf->get_n_channels();
    return Rgb{p[0], p[1], p[2]};
  }
};

std::string Describe(const Gdk::Rectangle& r) {
  return std::to_string(r.get_x()) + "," + std::to_string(r.get_y()) + " " + std::to_string(r.get_width()) + "x" +
         std::to_string(r.get_height());
}

::testing::AssertionResult SameRect(const Gdk::Rectangle& actual, int x, int y, int width, int height) {
  if (actual.get_x() == x && actual.get_y() == y && actual.get_width() == width && actual.get_height() == height)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "lies at " << Describe(actual) << ", not at " << x << "," << y << " " << width
                                       << "x" << height;
}

// A control of the window, by its name.
struct Control {
  const char* name;
  std::function<Gtk::Widget&(BrowserWindow&)> of;
};

const Control kCommand1{"Command1", [](BrowserWindow& w) -> Gtk::Widget& { return w.Command1(); }};
const Control kCommand2{"Command2", [](BrowserWindow& w) -> Gtk::Widget& { return w.Command2(); }};
const Control kCommand3{"Command3", [](BrowserWindow& w) -> Gtk::Widget& { return w.Command3(); }};
const Control kCommand4{"Command4", [](BrowserWindow& w) -> Gtk::Widget& { return w.Command4(); }};
const Control kCommand5{"Command5", [](BrowserWindow& w) -> Gtk::Widget& { return w.Command5(); }};
const Control kCombo1{"Combo1", [](BrowserWindow& w) -> Gtk::Widget& { return w.Combo1(); }};
const Control kCommand6{"Command6", [](BrowserWindow& w) -> Gtk::Widget& { return w.Command6(); }};
const Control kWebBrowser1{"WebBrowser1", [](BrowserWindow& w) -> Gtk::Widget& { return w.WebBrowser1().Widget(); }};
const Control kProgressBar1{"ProgressBar1", [](BrowserWindow& w) -> Gtk::Widget& { return w.ProgressBar1(); }};

// The controls that keep their place whatever the window's size, in pixels
// of the client area.
struct Placed {
  Control control;
  int x, y, width, height;
};
const Placed kPlaced[] = {
    {kCommand1, 8, 8, 33, 41},    {kCommand2, 48, 8, 33, 41},      {kCommand3, 96, 8, 33, 41},
    {kCommand4, 144, 8, 33, 41},  {kCommand5, 192, 8, 33, 41},     {kCombo1, 240, 24, 385, 20},
    {kCommand6, 632, 24, 65, 25}, {kWebBrowser1, 0, 56, 1017, 649}, {kProgressBar1, 680, 696, 112, 17},
};
constexpr int kStatusBarHeight = 20;

class WindowLayout : public ::testing::Test {
 protected:
  explicit WindowLayout(std::optional<bool> hardware_acceleration = std::nullopt)
      : engine_({.home_address = server_.Url("/home"), .hardware_acceleration = hardware_acceleration}) {
    server_.Page("/home", kRedPage);
  }

  ~WindowLayout() override {
    if (!window_) return;
    bool gone = false;
    window_->add_destroy_notify_callback(&gone, [](void* flag) -> void* {
      *static_cast<bool*>(flag) = true;
      return nullptr;
    });
    window_->close();
    EXPECT_TRUE(RunUntil([&] { return gone; })) << "the closed window stayed";
  }

  BrowserWindow& ShowMaximised() {
    window_ = &BrowserWindow::Create(engine_);
    window_->Show();
    EXPECT_TRUE(RunUntil([&] { return Maximised() && window_->Form().get_allocated_width() == 1024; }))
        << "the window was not maximised to the display";
    return *window_;
  }

  bool Maximised() const {
    auto gdk = window_->get_window();
    return gdk && (gdk->get_state() & Gdk::WINDOW_STATE_MAXIMIZED);
  }

  // The client area as the window shows it now.
  Shot Grab() const {
    auto gdk = window_->get_window();
    return Shot{Gdk::Pixbuf::create(gdk, 0, 0, gdk->get_width(), gdk->get_height())};
  }

  bool PageDrawn() const { return Grab().At(500, 400) == Rgb{255, 0, 0}; }

  void ExpectPlacedControls() {
    for (const Placed& p : kPlaced)
      EXPECT_TRUE(SameRect(window_->Form().ChildRect(p.control.of(*window_)), p.x, p.y, p.width, p.height))
          << p.control.name;
  }

  testing::HttpServer server_;
  engine::WebKitEngine engine_;
  BrowserWindow* window_ = nullptr;
};

// WebKit draws a page one way when it composites it with the graphics
// hardware (or its emulation) and another way without: the page must come
// out whole both ways, whichever the machine running the tests would get.
class PageDrawing : public WindowLayout, public ::testing::WithParamInterface<bool> {
 protected:
  PageDrawing() : WindowLayout(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(, PageDrawing, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "Composited" : "WithoutCompositing";
});

TEST_F(WindowLayout, MaximisedOnTheDisplayEveryControlLiesWhereTheTableSays) {
  BrowserWindow& window = ShowMaximised();
  auto gdk = window.get_window();
  Gdk::Rectangle frame;
  gdk->get_frame_extents(frame);
  EXPECT_TRUE(SameRect(frame, 0, 0, 1024, 768)) << "the window frame";
  const int client_height = gdk->get_height();
  EXPECT_EQ(gdk->get_width(), 1024);
  // Only the title bar is taken from the display's height.
  EXPECT_GE(client_height, 700);
  EXPECT_LT(client_height, 768);
  EXPECT_TRUE(SameRect(window.Form().get_allocation(), 0, 0, 1024, client_height)) << "the surface";

  ExpectPlacedControls();
  EXPECT_TRUE(SameRect(window.Form().ChildRect(window.StatusBar1()), 0, client_height - kStatusBarHeight, 1024,
                       kStatusBarHeight))
      << "StatusBar1";
}

// Restored, the window keeps its own small client area: the status bar
// follows the bottom edge, everything else stays put and is cut off.
TEST_P(PageDrawing, RestoredClientAreaIs312By206AndOnlyTheStatusBarFollows) {
  BrowserWindow& window = ShowMaximised();
  // The page first: what follows is about how the restored window draws it.
  ASSERT_TRUE(RunUntil([&] { return PageDrawn(); })) << "the page was never drawn";
  window.unmaximize();
  ASSERT_TRUE(RunUntil([&] {
    auto gdk = window.get_window();
    return !Maximised() && gdk->get_width() == 312 && gdk->get_height() == 206 &&
           window.Form().get_allocated_width() == 312 && window.Form().get_allocated_height() == 206;
  })) << "restored to " << window.get_window()->get_width() << "x" << window.get_window()->get_height();

  EXPECT_TRUE(SameRect(window.Form().ChildRect(window.StatusBar1()), 0, 186, 312, 20)) << "StatusBar1";
  ExpectPlacedControls();
  // What is left of the page still shows it.
  EXPECT_TRUE(RunUntil([&] { return Grab().At(150, 120) == Rgb{255, 0, 0}; }))
      << "the page is not shown in the restored window: " << Grab().At(150, 120);
}

// The smallest rectangle holding every pixel of picture that is not fully
// transparent.
Gdk::Rectangle OpaqueBounds(const Glib::RefPtr<Gdk::Pixbuf>& picture) {
  if (!picture->get_has_alpha()) return Gdk::Rectangle(0, 0, picture->get_width(), picture->get_height());
  int left = picture->get_width(), top = picture->get_height(), right = -1, bottom = -1;
  for (int y = 0; y < picture->get_height(); ++y)
    for (int x = 0; x < picture->get_width(); ++x)
      if (picture->get_pixels()[y * picture->get_rowstride() + x * picture->get_n_channels() + 3] != 0) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) return Gdk::Rectangle(0, 0, 0, 0);
  return Gdk::Rectangle(left, top, right - left + 1, bottom - top + 1);
}

// Pixels of a rectangle of the shot drawn in ink (text, arrows) rather
// than in the light faces and grey borders of the theme.
int DarkPixels(const Shot& shot, int x, int y, int width, int height) {
  int dark = 0;
  for (int j = y; j < y + height; ++j)
    for (int i = x; i < x + width; ++i) {
      const Rgb c = shot.At(i, j);
      if (c.r + c.g + c.b < 3 * 160) ++dark;
    }
  return dark;
}

// The theme's minimum sizes must not push a control out of its rectangle,
// nor squeeze a picture or a text out of its button.
TEST_F(WindowLayout, ControlsHoldWhatTheyShow) {
  BrowserWindow& window = ShowMaximised();
  struct Button {
    const char* name;
    toolkit::PictureButton& button;
    const char* text;
    int picture_width, picture_height;  // 0: no picture
  } buttons[] = {
      {"Command1", window.Command1(), "后退", 31, 33}, {"Command2", window.Command2(), "前进", 31, 32},
      {"Command3", window.Command3(), "刷新", 27, 35}, {"Command4", window.Command4(), "停止", 24, 24},
      {"Command5", window.Command5(), "主页", 32, 35}, {"Command6", window.Command6(), "转到", 0, 0},
  };
  for (const Button& b : buttons) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(b.button.Text(), b.text);
    Gtk::Widget* face = b.button.get_child();
    ASSERT_NE(face, nullptr);
    // The text as the face draws it, in the face it is drawn in.
    ASSERT_TRUE(RunUntil([&] { return bool(b.button.TextLayout()); })) << "the text was never drawn";
    int text_width = 0, text_height = 0;
    b.button.TextLayout()->get_pixel_size(text_width, text_height);
    EXPECT_LE(text_width, face->get_allocated_width()) << "the text is cut off";
    if (b.picture_width == 0) {
      EXPECT_FALSE(b.button.Picture());
      continue;
    }
    ASSERT_TRUE(b.button.Picture());
    EXPECT_EQ(b.button.Picture()->get_width(), b.picture_width);
    EXPECT_EQ(b.button.Picture()->get_height(), b.picture_height);
    // Only what is not transparent must fit: the face shows through the rest.
    const Gdk::Rectangle seen = OpaqueBounds(b.button.Picture());
    EXPECT_LE(seen.get_width(), face->get_allocated_width()) << "the picture is cut off";
    EXPECT_LE(seen.get_height(), face->get_allocated_height()) << "the picture is cut off";
    EXPECT_FALSE(b.button.get_can_default());
  }

  // The address box's drop-down button shows its arrow, the one sign that
  // the box keeps a list.
  Gtk::Widget* drop_down = testing::DropDownButton(window.Combo1());
  ASSERT_NE(drop_down, nullptr);
  int x = 0, y = 0;
  ASSERT_TRUE(drop_down->translate_coordinates(window, 0, 0, x, y));
  const int width = drop_down->get_allocated_width(), height = drop_down->get_allocated_height();
  EXPECT_TRUE(RunUntil([&] { return DarkPixels(Grab(), x, y, width, height) > 0; }))
      << "no arrow in the address box's " << width << "x" << height << " drop-down button";

  auto icon = window.get_icon();
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->get_width(), 32);
  EXPECT_EQ(icon->get_height(), 32);
}

// A button lays its text out once, so a new font must reach it all the
// same: the face is drawn anew, its text in the new size.
TEST_F(WindowLayout, ButtonTextsFollowTheDesktopFont) {
  BrowserWindow& window = ShowMaximised();
  auto settings = Gtk::Settings::get_default();
  const Glib::ustring font = settings->property_gtk_font_name().get_value();
  struct Face {
    const char* name;
    toolkit::PictureButton& button;
    Gdk::Rectangle rect;
    std::vector<Rgb> before;
  } faces[] = {{"Command1", window.Command1(), {}, {}}, {"Command6", window.Command6(), {}, {}}};
  auto pixels = [&](const Gdk::Rectangle& r) {
    const Shot shot = Grab();
    std::vector<Rgb> out;
    for (int y = r.get_y(); y < r.get_y() + r.get_height(); ++y)
      for (int x = r.get_x(); x < r.get_x() + r.get_width(); ++x) out.push_back(shot.At(x, y));
    return out;
  };
  for (Face& f : faces) {
    Gtk::Widget* face = f.button.get_child();
    ASSERT_NE(face, nullptr);
    int x = 0, y = 0;
    ASSERT_TRUE(face->translate_coordinates(window, 0, 0, x, y));
    f.rect = Gdk::Rectangle(x, y, face->get_allocated_width(), face->get_allocated_height());
  }
  testing::RunFor(300ms);
  for (Face& f : faces) f.before = pixels(f.rect);

  settings->property_gtk_font_name() = "Sans 14";
  for (Face& f : faces) {
    SCOPED_TRACE(f.name);
    EXPECT_TRUE(RunUntil([&] { return pixels(f.rect) != f.before; })) << "the face kept its old text";
  }
  settings->property_gtk_font_name() = font;
}

TEST_F(WindowLayout, SeparatorLinesAreDrawnOnTheWindowBetweenTheButtonGroups) {
  ShowMaximised();
  // Each line, with a point of plain window background beside it.
  const struct {
    const char* name;
    int x, background_x;
  } lines[] = {{"Line1", 88, 90}, {"Line2", 184, 186}, {"Line3", 232, 235}};
  ASSERT_TRUE(RunUntil([&] { return PageDrawn(); })) << "the page was never drawn";
  const Shot shot = Grab();
  for (const auto& line : lines) {
    SCOPED_TRACE(line.name);
    for (int y = 8; y < 48; ++y)
      ASSERT_NE(shot.At(line.x, y), shot.At(line.background_x, y)) << "no line at y " << y;
    EXPECT_EQ(shot.At(line.x, 3), shot.At(line.background_x, 3)) << "the line reaches above the tool bar";
    EXPECT_EQ(shot.At(line.x, 52), shot.At(line.background_x, 52)) << "the line reaches below the tool bar";
  }
  EXPECT_EQ(shot.At(184, 20), shot.At(232, 20)) << "Line2 and Line3 share their colour";
}

// The browser paints into a window of its own; the progress bar must still
// be seen over the bottom rows of the page.
TEST_P(PageDrawing, ProgressBarIsDrawnOverThePage) {
  BrowserWindow& window = ShowMaximised();
  ASSERT_TRUE(RunUntil([&] { return PageDrawn() && Grab().At(736, 690) == Rgb{255, 0, 0}; }))
      << "the page was never drawn";
  const Shot shot = Grab();
  // 700 is inside both the page (56 to 705) and the bar (696 to 713); 709
  // is the bar below the page.
  EXPECT_NE(shot.At(736, 700), (Rgb{255, 0, 0})) << "the page covers the progress bar";
  EXPECT_EQ(shot.At(736, 700), shot.At(736, 709)) << "the bar looks different over the page";

  // And the windows stand in that order, so a later repaint of the page
  // stays beneath too.
  auto bar = window.ProgressBar1().get_window();
  auto page = testing::PageView(window).get_window();
  ASSERT_TRUE(bar && page);
  ASSERT_NE(bar, page) << "the progress bar has no window of its own";
  ASSERT_EQ(bar->get_parent(), page->get_parent());
  std::vector<Glib::RefPtr<Gdk::Window>> siblings = bar->get_parent()->get_children();  // topmost first
  auto place = [&](const Glib::RefPtr<Gdk::Window>& w) { return std::find(siblings.begin(), siblings.end(), w); };
  EXPECT_LT(place(bar), place(page)) << "the progress bar's window is beneath the page's";
}

// Pixels of the strip along the bottom edge, the status bar's place.
struct StatusStrip {
  int page = 0;   // in the page's colour
  int ink = 0;    // of text, at the left where the status text starts
  Rgb plain{};    // at the right end, past any text
};

StatusStrip StripOf(const Shot& shot, int width, int height) {
  StatusStrip strip;
  for (int y = height - kStatusBarHeight; y < height; ++y)
    for (int x = 0; x < width; ++x) strip.page += shot.At(x, y) == Rgb{255, 0, 0};
  strip.ink = DarkPixels(shot, 0, height - kStatusBarHeight, std::min(width, 200), kStatusBarHeight);
  strip.plain = shot.At(width - 2, height - kStatusBarHeight / 2);
  return strip;
}

// The page has a window of its own, drawn over whatever the surface draws:
// the status bar must still be seen over the bottom of the page, as the
// restored window, a resized one or a small screen has it, and the
// progress bar over both.
TEST_P(PageDrawing, StatusBarIsDrawnOverThePageAtEverySize) {
  BrowserWindow& window = ShowMaximised();
  ASSERT_TRUE(RunUntil([&] { return PageDrawn() && window.StatusBar1().Text() == "下载完成"; }))
      << "the page was never drawn";
  const int maximised_height = window.Form().get_allocated_height();
  // Between Command2 and Line1: the window's own background.
  const Rgb background = Grab().At(90, 30);
  const struct {
    const char* name;
    std::function<void()> make;
    int width, height;
  } sizes[] = {
      {"maximised", [] {}, 1024, maximised_height},
      {"restored", [&] { window.unmaximize(); }, 312, 206},
      {"resized", [&] { window.resize(800, 560); }, 800, 560},
      // As tall as a maximised window with a task bar: all three meet.
      {"716 high", [&] { window.resize(1024, 716); }, 1024, 716},
  };
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.name);
    size.make();
    ASSERT_TRUE(RunUntil([&] {
      return window.get_window()->get_width() == size.width && window.get_window()->get_height() == size.height &&
             window.Form().get_allocated_width() == size.width && window.Form().get_allocated_height() == size.height;
    })) << "the window is " << window.get_window()->get_width() << "x" << window.get_window()->get_height();
    StatusStrip strip;
    EXPECT_TRUE(RunUntil([&] {
      strip = StripOf(Grab(), size.width, size.height);
      return strip.page == 0 && strip.ink > 20 && strip.plain == background;
    })) << strip.page << " pixels of the page in the status bar's strip, " << strip.ink
        << " of its text, and " << strip.plain << " at its right end";
  }
  // The progress bar, 696 to 713, over the page (to 705) and the status bar
  // (from 696) alike.
  const Shot shot = Grab();
  EXPECT_NE(shot.At(736, 709), background) << "the status bar covers the progress bar";
  EXPECT_EQ(shot.At(736, 700), shot.At(736, 709)) << "the bar looks different over the page";

  // And the windows stand in that order, page, status bar, progress bar,
  // so that later repaints keep it.
  auto page = testing::PageView(window).get_window();
  auto status = window.StatusBar1().get_window();
  auto bar = window.ProgressBar1().get_window();
  ASSERT_TRUE(page && status && bar);
  ASSERT_NE(status, page) << "the status bar has no window of its own";
  ASSERT_EQ(status->get_parent(), page->get_parent());
  std::vector<Glib::RefPtr<Gdk::Window>> siblings = page->get_parent()->get_children();  // topmost first
  auto place = [&](const Glib::RefPtr<Gdk::Window>& w) { return std::find(siblings.begin(), siblings.end(), w); };
  EXPECT_LT(place(status), place(page)) << "the status bar's window is beneath the page's";
  EXPECT_LT(place(bar), place(status)) << "the progress bar's window is beneath the status bar's";
}

// Moving the bar draws the bar alone, never the page beneath it: a load
// moves it many times, and a repaint of part of a page at the wrong moment
// could leave WebKit's first picture of the page unshown.
TEST_P(PageDrawing, MovingTheProgressBarLeavesThePageAlone) {
  BrowserWindow& window = ShowMaximised();
  ASSERT_TRUE(RunUntil([&] { return PageDrawn(); })) << "the page was never drawn";
  testing::RunFor(500ms);  // whatever WebKit still draws after the load
  // The page is counted as GTK starts drawing it, before any handler of the
  // page can end the drawing; the bar by a handler of its own.
  struct Counts {
    GtkWidget* page;
    int page_draws = 0, bar_draws = 0;
  } counts{GTK_WIDGET(testing::ViewOf(window))};
  auto hook = [](GSignalInvocationHint*, guint, const GValue* params, gpointer data) -> gboolean {
    auto* counts = static_cast<Counts*>(data);
    counts->page_draws += g_value_get_object(&params[0]) == counts->page;
    return TRUE;
  };
  const guint draw = g_signal_lookup("draw", GTK_TYPE_WIDGET);
  const gulong id = g_signal_add_emission_hook(draw, 0, hook, &counts, nullptr);
  sigc::connection bar = window.ProgressBar1().signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>&) { return ++counts.bar_draws, false; }, false);
  for (float value : {10.0f, 55.5f, 100.0f, 0.0f, 42.0f}) {
    const int before = counts.bar_draws;
    window.ProgressBar1().SetValue(value);
    EXPECT_TRUE(RunUntil([&] { return counts.bar_draws > before; })) << "the bar was not drawn at " << value;
  }
  testing::RunFor(100ms);
  g_signal_remove_emission_hook(draw, id);
  bar.disconnect();
  const int page_draws = counts.page_draws;
  EXPECT_EQ(page_draws, 0) << "the page was drawn again " << page_draws << " times as the bar moved";
}

// A drop-down list, a tooltip or another window passing over the page
// leaves the page whole when it goes.
TEST_P(PageDrawing, PageIsRepaintedWhereAPopUpWas) {
  BrowserWindow& window = ShowMaximised();
  ASSERT_TRUE(RunUntil([&] { return PageDrawn(); })) << "the page was never drawn";
  int x = 0, y = 0;
  window.get_window()->get_origin(x, y);
  Gtk::Window popup(Gtk::WINDOW_POPUP);
  popup.set_transient_for(window);
  popup.move(x + 300, y + 300);
  popup.resize(100, 100);
  popup.show();
  // As the display shows it, over every window.
  auto on_screen = [&] {
    auto root = Gdk::Window::get_default_root_window();
    return Shot{Gdk::Pixbuf::create(root, x + 350, y + 350, 1, 1)}.At(0, 0);
  };
  ASSERT_TRUE(RunUntil([&] { return on_screen() != Rgb{255, 0, 0}; })) << "the pop-up never covered the page";
  popup.hide();
  EXPECT_TRUE(RunUntil([&] { return on_screen() == Rgb{255, 0, 0}; }))
      << "where the pop-up was, the page shows " << on_screen();
}

// Menus and tooltips come and go over a new window as its first page
// arrives: each time one goes, part of the page is painted again. The page
// must still come out whole.
TEST_P(PageDrawing, FirstPageArrivesWholeWhilePopUpsComeAndGoOverIt) {
  Gtk::Window popup(Gtk::WINDOW_POPUP);
  popup.move(300, 300);
  popup.resize(60, 40);
  sigc::connection flicker = Glib::signal_timeout().connect(
      [&] { return popup.set_visible(!popup.get_visible()), true; }, 7);
  BrowserWindow& window = ShowMaximised();
  EXPECT_TRUE(RunUntil([&] { return window.get_title() == "Red - Tarvenna"; })) << "the page never finished";
  testing::RunFor(300ms);
  flicker.disconnect();
  popup.hide();
  for (auto [x, y] : {std::pair{500, 400}, {20, 20}, {1000, 640}, {330, 300}})
    EXPECT_TRUE(RunUntil([&] { return Grab().At(x, 56 + y) == Rgb{255, 0, 0}; }, 5s))
        << "at " << x << "," << y << " of the page it shows " << Grab().At(x, 56 + y);
}

// Which control holds the keyboard focus now, by the table's names.
std::string FocusedControl(BrowserWindow& window) {
  Gtk::Widget* focus = window.get_focus();
  if (!focus) return "nothing";
  for (const Control& c : {kCommand1, kCommand2, kCommand3, kCommand4, kCommand5, kCombo1, kCommand6,
                           kWebBrowser1, kProgressBar1}) {
    Gtk::Widget& control = c.of(window);
    if (focus == &control || focus->is_ancestor(control)) return c.name;
  }
  if (focus == &window.StatusBar1() || focus->is_ancestor(window.StatusBar1())) return "StatusBar1";
  return std::string("an unknown ") + G_OBJECT_TYPE_NAME(focus->gobj());
}

TEST_F(WindowLayout, TabKeyVisitsTheControlsInTheirOrder) {
  BrowserWindow& window = ShowMaximised();
  ASSERT_TRUE(RunUntil([&] { return window.is_active(); })) << "the window never got the keyboard";
  // The first control has the focus when the window comes up.
  EXPECT_TRUE(RunUntil([&] { return FocusedControl(window) == "Command1"; })) << FocusedControl(window);

  const struct {
    const char* key;  // as xdotool names it
    const char* from;
    std::vector<std::string> visits;
  } walks[] = {
      {"Tab", "Command1",
       {"Command2", "Command3", "Command4", "Command5", "Combo1", "Command6", "WebBrowser1"}},
      {"shift+Tab", "Command6", {"Combo1", "Command5", "Command4", "Command3", "Command2", "Command1"}},
  };
  for (const auto& walk : walks) {
    SCOPED_TRACE(walk.key);
    for (const Placed& p : kPlaced)
      if (walk.from == std::string(p.control.name)) p.control.of(window).grab_focus();
    ASSERT_EQ(FocusedControl(window), walk.from);
    std::vector<std::string> visited;
    for (std::size_t i = 0; i < walk.visits.size(); ++i) {
      const std::string before = FocusedControl(window);
      testing::PressKey(walk.key);
      RunUntil([&] { return FocusedControl(window) != before; }, 5s);
      visited.push_back(FocusedControl(window));
    }
    EXPECT_EQ(visited, walk.visits);
  }
}

}  // namespace
}  // namespace tarvenna
