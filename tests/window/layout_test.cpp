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

#include "base/g_connection.h"
#include "base/g_ref.h"
#include "base/g_unique.h"
#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/address_box.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/widgets.h"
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
  base::GRef<GdkPixbuf> pixbuf;
  Rgb At(int x, int y) const {
    const guint8* p = gdk_pixbuf_get_pixels(pixbuf.get()) + y * gdk_pixbuf_get_rowstride(pixbuf.get()) +
                      x * gdk_pixbuf_get_n_channels(pixbuf.get());
    return Rgb{p[0], p[1], p[2]};
  }
};

std::string Describe(const toolkit::Rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

::testing::AssertionResult SameRect(const toolkit::Rect& actual, int x, int y, int width, int height) {
  if (actual.x == x && actual.y == y && actual.width == width && actual.height == height)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "lies at " << Describe(actual) << ", not at " << x << "," << y << " " << width
                                       << "x" << height;
}

// A control of the window, by its name.
struct Control {
  const char* name;
  std::function<toolkit::Control&(BrowserWindow&)> of;
};

const Control kCommand1{"Command1", [](BrowserWindow& w) -> toolkit::Control& { return w.Command1(); }};
const Control kCommand2{"Command2", [](BrowserWindow& w) -> toolkit::Control& { return w.Command2(); }};
const Control kCommand3{"Command3", [](BrowserWindow& w) -> toolkit::Control& { return w.Command3(); }};
const Control kCommand4{"Command4", [](BrowserWindow& w) -> toolkit::Control& { return w.Command4(); }};
const Control kCommand5{"Command5", [](BrowserWindow& w) -> toolkit::Control& { return w.Command5(); }};
const Control kCombo1{"Combo1", [](BrowserWindow& w) -> toolkit::Control& { return w.Combo1(); }};
const Control kCommand6{"Command6", [](BrowserWindow& w) -> toolkit::Control& { return w.Command6(); }};
const Control kWebBrowser1{"WebBrowser1",
                           [](BrowserWindow& w) -> toolkit::Control& { return w.WebBrowser1().Widget(); }};
const Control kProgressBar1{"ProgressBar1", [](BrowserWindow& w) -> toolkit::Control& { return w.ProgressBar1(); }};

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
    int gone = 0;
    testing::CountDestroyed(*window_, &gone);
    window_->Close();
    EXPECT_TRUE(RunUntil([&] { return gone == 1; })) << "the closed window stayed";
  }

  BrowserWindow& ShowMaximised() {
    window_ = &BrowserWindow::Create(engine_);
    window_->Show();
    EXPECT_TRUE(RunUntil([&] { return Maximised() && window_->Form().Width() == 1024; }))
        << "the window was not maximised to the display";
    return *window_;
  }

  bool Maximised() const { return testing::WindowState(*window_) & GDK_WINDOW_STATE_MAXIMIZED; }

  // The client area as the window shows it now.
  Shot Grab() const { return Shot{testing::PictureOf(testing::GdkWindowOf(*window_))}; }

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
  GdkWindow* gdk = testing::GdkWindowOf(window);
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk, &frame);
  EXPECT_TRUE(SameRect({frame.x, frame.y, frame.width, frame.height}, 0, 0, 1024, 768)) << "the window frame";
  const int client_height = gdk_window_get_height(gdk);
  EXPECT_EQ(gdk_window_get_width(gdk), 1024);
  // Only the title bar is taken from the display's height.
  EXPECT_GE(client_height, 700);
  EXPECT_LT(client_height, 768);
  EXPECT_TRUE(SameRect(testing::AllocationOf(window.Form().widget()), 0, 0, 1024, client_height)) << "the surface";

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
  gtk_window_unmaximize(testing::GtkWindowOf(window));
  ASSERT_TRUE(RunUntil([&] {
    GdkWindow* gdk = testing::GdkWindowOf(window);
    return !Maximised() && gdk_window_get_width(gdk) == 312 && gdk_window_get_height(gdk) == 206 &&
           window.Form().Width() == 312 && window.Form().Height() == 206;
  })) << "restored to " << gdk_window_get_width(testing::GdkWindowOf(window)) << "x"
        << gdk_window_get_height(testing::GdkWindowOf(window));

  EXPECT_TRUE(SameRect(window.Form().ChildRect(window.StatusBar1()), 0, 186, 312, 20)) << "StatusBar1";
  ExpectPlacedControls();
  // What is left of the page still shows it.
  EXPECT_TRUE(RunUntil([&] { return Grab().At(150, 120) == Rgb{255, 0, 0}; }))
      << "the page is not shown in the restored window: " << Grab().At(150, 120);
}

// The smallest rectangle holding every pixel of picture that is not fully
// transparent.
toolkit::Rect OpaqueBounds(GdkPixbuf* picture) {
  const int width = gdk_pixbuf_get_width(picture), height = gdk_pixbuf_get_height(picture);
  if (!gdk_pixbuf_get_has_alpha(picture)) return toolkit::Rect{0, 0, width, height};
  const guint8* pixels = gdk_pixbuf_get_pixels(picture);
  const int rowstride = gdk_pixbuf_get_rowstride(picture), channels = gdk_pixbuf_get_n_channels(picture);
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (pixels[y * rowstride + x * channels + 3] != 0) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) return toolkit::Rect{0, 0, 0, 0};
  return toolkit::Rect{left, top, right - left + 1, bottom - top + 1};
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
    GtkWidget* face = gtk_bin_get_child(GTK_BIN(b.button.widget()));
    ASSERT_NE(face, nullptr);
    // The text as the face draws it, in the face it is drawn in.
    ASSERT_TRUE(RunUntil([&] { return b.button.TextLayout() != nullptr; })) << "the text was never drawn";
    int text_width = 0, text_height = 0;
    pango_layout_get_pixel_size(b.button.TextLayout(), &text_width, &text_height);
    EXPECT_LE(text_width, gtk_widget_get_allocated_width(face)) << "the text is cut off";
    if (b.picture_width == 0) {
      EXPECT_FALSE(b.button.Picture());
      continue;
    }
    ASSERT_TRUE(b.button.Picture());
    EXPECT_EQ(gdk_pixbuf_get_width(b.button.Picture()), b.picture_width);
    EXPECT_EQ(gdk_pixbuf_get_height(b.button.Picture()), b.picture_height);
    // Only what is not transparent must fit: the face shows through the rest.
    const toolkit::Rect seen = OpaqueBounds(b.button.Picture());
    EXPECT_LE(seen.width, gtk_widget_get_allocated_width(face)) << "the picture is cut off";
    EXPECT_LE(seen.height, gtk_widget_get_allocated_height(face)) << "the picture is cut off";
    EXPECT_FALSE(gtk_widget_get_can_default(b.button.widget()));
  }

  // The address box's drop-down button shows its arrow, the one sign that
  // the box keeps a list.
  GtkWidget* drop_down = testing::DropDownButton(window.Combo1());
  ASSERT_NE(drop_down, nullptr);
  int x = 0, y = 0;
  ASSERT_TRUE(gtk_widget_translate_coordinates(drop_down, window.widget(), 0, 0, &x, &y));
  const int width = gtk_widget_get_allocated_width(drop_down), height = gtk_widget_get_allocated_height(drop_down);
  EXPECT_TRUE(RunUntil([&] { return DarkPixels(Grab(), x, y, width, height) > 0; }))
      << "no arrow in the address box's " << width << "x" << height << " drop-down button";

  GdkPixbuf* icon = gtk_window_get_icon(testing::GtkWindowOf(window));
  ASSERT_TRUE(icon);
  EXPECT_EQ(gdk_pixbuf_get_width(icon), 32);
  EXPECT_EQ(gdk_pixbuf_get_height(icon), 32);
}

// A button lays its text out once, so a new font must reach it all the
// same: the face is drawn anew, its text in the new size.
TEST_F(WindowLayout, ButtonTextsFollowTheDesktopFont) {
  BrowserWindow& window = ShowMaximised();
  GtkSettings* settings = gtk_settings_get_default();
  char* font_name = nullptr;
  gboolean animations = TRUE;
  g_object_get(settings, "gtk-font-name", &font_name, "gtk-enable-animations", &animations, nullptr);
  const base::GUnique<char> font(font_name);
  // Without transitions a face changes only when it is drawn anew.
  g_object_set(settings, "gtk-enable-animations", FALSE, nullptr);

  // The last frame GTK has finished painting on the window.
  struct Frames {
    GdkFrameClock* clock;
    gint64 painted = -1;
  } frames{gtk_widget_get_frame_clock(window.widget())};
  base::SignalConnection after_paint(frames.clock, "after-paint",
                                     G_CALLBACK(+[](GdkFrameClock* clock, gpointer data) {
                                       static_cast<Frames*>(data)->painted = gdk_frame_clock_get_frame_counter(clock);
                                     }),
                                     &frames);
  struct Face {
    const char* name;
    toolkit::PictureButton& button;
    toolkit::Rect rect;
    std::vector<Rgb> before;
    GtkWidget* face = nullptr;
    gint64 drawn = -1;  // the frame it was last drawn in, as the window in front draws it
  } faces[] = {{"Command1", window.Command1(), {}, {}}, {"Command6", window.Command6(), {}, {}}};
  auto pixels = [&](const toolkit::Rect& r) {
    const Shot shot = Grab();
    std::vector<Rgb> out;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) out.push_back(shot.At(x, y));
    return out;
  };
  for (Face& f : faces) {
    f.face = gtk_bin_get_child(GTK_BIN(f.button.widget()));
    ASSERT_NE(f.face, nullptr);
    int x = 0, y = 0;
    ASSERT_TRUE(gtk_widget_translate_coordinates(f.face, window.widget(), 0, 0, &x, &y));
    f.rect = toolkit::Rect{x, y, gtk_widget_get_allocated_width(f.face), gtk_widget_get_allocated_height(f.face)};
  }
  // A face is seen as it starts drawing: its own handler ends the drawing.
  // A window behind another draws its texts paler; only a face drawn in
  // front counts.
  struct Drawing {
    Face* faces;
    std::size_t count;
    GdkFrameClock* clock;
  } drawing{faces, std::size(faces), frames.clock};
  auto hook = [](GSignalInvocationHint*, guint, const GValue* params, gpointer data) -> gboolean {
    auto* drawing = static_cast<Drawing*>(data);
    auto* widget = static_cast<GtkWidget*>(g_value_get_object(&params[0]));
    for (Face* f = drawing->faces; f != drawing->faces + drawing->count; ++f)
      if (f->face == widget)
        f->drawn = gtk_widget_get_state_flags(widget) & GTK_STATE_FLAG_BACKDROP
                       ? -1
                       : gdk_frame_clock_get_frame_counter(drawing->clock);
    return TRUE;
  };
  const guint draw = g_signal_lookup("draw", GTK_TYPE_WIDGET);
  const gulong hook_id = g_signal_add_emission_hook(draw, 0, hook, &drawing, nullptr);
  for (Face& f : faces) gtk_widget_queue_draw(f.face);
  const bool shown = RunUntil([&] {
    return std::all_of(std::begin(faces), std::end(faces),
                       [&](const Face& f) { return f.drawn >= 0 && frames.painted >= f.drawn; });
  });
  g_signal_remove_emission_hook(draw, hook_id);
  ASSERT_TRUE(shown) << "the faces were never drawn in a finished frame of the window in front";
  for (Face& f : faces) f.before = pixels(f.rect);

  g_object_set(settings, "gtk-font-name", "Sans 14", nullptr);
  for (Face& f : faces) {
    SCOPED_TRACE(f.name);
    EXPECT_TRUE(RunUntil([&] { return pixels(f.rect) != f.before; })) << "the face kept its old text";
  }
  g_object_set(settings, "gtk-font-name", font.get(), "gtk-enable-animations", animations, nullptr);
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
  GdkWindow* bar = testing::GdkWindowOf(window.ProgressBar1());
  GdkWindow* page = gtk_widget_get_window(testing::PageView(window));
  ASSERT_TRUE(bar && page);
  ASSERT_NE(bar, page) << "the progress bar has no window of its own";
  ASSERT_EQ(gdk_window_get_parent(bar), gdk_window_get_parent(page));
  const std::vector<GdkWindow*> siblings = testing::ChildWindows(gdk_window_get_parent(bar));  // topmost first
  auto place = [&](GdkWindow* w) { return std::find(siblings.begin(), siblings.end(), w); };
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
  const int maximised_height = window.Form().Height();
  // Between Command2 and Line1: the window's own background.
  const Rgb background = Grab().At(90, 30);
  const struct {
    const char* name;
    std::function<void()> make;
    int width, height;
  } sizes[] = {
      {"maximised", [] {}, 1024, maximised_height},
      {"restored", [&] { gtk_window_unmaximize(testing::GtkWindowOf(window)); }, 312, 206},
      {"resized", [&] { gtk_window_resize(testing::GtkWindowOf(window), 800, 560); }, 800, 560},
      // As tall as a maximised window with a task bar: all three meet.
      {"716 high", [&] { gtk_window_resize(testing::GtkWindowOf(window), 1024, 716); }, 1024, 716},
  };
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.name);
    size.make();
    ASSERT_TRUE(RunUntil([&] {
      GdkWindow* gdk = testing::GdkWindowOf(window);
      return gdk_window_get_width(gdk) == size.width && gdk_window_get_height(gdk) == size.height &&
             window.Form().Width() == size.width && window.Form().Height() == size.height;
    })) << "the window is " << gdk_window_get_width(testing::GdkWindowOf(window)) << "x"
          << gdk_window_get_height(testing::GdkWindowOf(window));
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
  GdkWindow* page = gtk_widget_get_window(testing::PageView(window));
  GdkWindow* status = testing::GdkWindowOf(window.StatusBar1());
  GdkWindow* bar = testing::GdkWindowOf(window.ProgressBar1());
  ASSERT_TRUE(page && status && bar);
  ASSERT_NE(status, page) << "the status bar has no window of its own";
  ASSERT_EQ(gdk_window_get_parent(status), gdk_window_get_parent(page));
  const std::vector<GdkWindow*> siblings = testing::ChildWindows(gdk_window_get_parent(page));  // topmost first
  auto place = [&](GdkWindow* w) { return std::find(siblings.begin(), siblings.end(), w); };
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
  base::SignalConnection bar(window.ProgressBar1().widget(), "draw",
                             G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer data) -> gboolean {
                               ++static_cast<Counts*>(data)->bar_draws;
                               return FALSE;
                             }),
                             &counts);
  for (float value : {10.0f, 55.5f, 100.0f, 0.0f, 42.0f}) {
    const int before = counts.bar_draws;
    window.ProgressBar1().SetValue(value);
    EXPECT_TRUE(RunUntil([&] { return counts.bar_draws > before; })) << "the bar was not drawn at " << value;
  }
  testing::RunFor(100ms);
  g_signal_remove_emission_hook(draw, id);
  bar.Disconnect();
  const int page_draws = counts.page_draws;
  EXPECT_EQ(page_draws, 0) << "the page was drawn again " << page_draws << " times as the bar moved";
}

// A drop-down list, a tooltip or another window passing over the page
// leaves the page whole when it goes.
TEST_P(PageDrawing, PageIsRepaintedWhereAPopUpWas) {
  BrowserWindow& window = ShowMaximised();
  ASSERT_TRUE(RunUntil([&] { return PageDrawn(); })) << "the page was never drawn";
  int x = 0, y = 0;
  gdk_window_get_origin(testing::GdkWindowOf(window), &x, &y);
  const testing::OwnedWindow popup(gtk_window_new(GTK_WINDOW_POPUP));
  gtk_window_set_transient_for(GTK_WINDOW(popup.get()), testing::GtkWindowOf(window));
  gtk_window_move(GTK_WINDOW(popup.get()), x + 300, y + 300);
  gtk_window_resize(GTK_WINDOW(popup.get()), 100, 100);
  gtk_widget_show(popup.get());
  // As the display shows it, over every window.
  auto on_screen = [&] {
    GdkWindow* root = gdk_get_default_root_window();
    return Shot{testing::PictureOf(root, {x + 350, y + 350, 1, 1})}.At(0, 0);
  };
  ASSERT_TRUE(RunUntil([&] { return on_screen() != Rgb{255, 0, 0}; })) << "the pop-up never covered the page";
  gtk_widget_hide(popup.get());
  EXPECT_TRUE(RunUntil([&] { return on_screen() == Rgb{255, 0, 0}; }))
      << "where the pop-up was, the page shows " << on_screen();
}

// Menus and tooltips come and go over a new window as its first page
// arrives: each time one goes, part of the page is painted again. The page
// must still come out whole.
TEST_P(PageDrawing, FirstPageArrivesWholeWhilePopUpsComeAndGoOverIt) {
  const testing::OwnedWindow popup(gtk_window_new(GTK_WINDOW_POPUP));
  gtk_window_move(GTK_WINDOW(popup.get()), 300, 300);
  gtk_window_resize(GTK_WINDOW(popup.get()), 60, 40);
  base::MainLoopCallback flicker;
  flicker.After(7ms, [&] { return gtk_widget_set_visible(popup.get(), !gtk_widget_get_visible(popup.get())), true; });
  BrowserWindow& window = ShowMaximised();
  EXPECT_TRUE(RunUntil([&] { return window.Caption() == "Red - Tarvenna"; })) << "the page never finished";
  testing::RunFor(300ms);
  flicker.Cancel();
  gtk_widget_hide(popup.get());
  for (auto [x, y] : {std::pair{500, 400}, {20, 20}, {1000, 640}, {330, 300}})
    EXPECT_TRUE(RunUntil([&] { return Grab().At(x, 56 + y) == Rgb{255, 0, 0}; }, 5s))
        << "at " << x << "," << y << " of the page it shows " << Grab().At(x, 56 + y);
}

// Which control holds the keyboard focus now, by the table's names.
std::string FocusedControl(BrowserWindow& window) {
  GtkWidget* focus = gtk_window_get_focus(testing::GtkWindowOf(window));
  if (!focus) return "nothing";
  for (const Control& c : {kCommand1, kCommand2, kCommand3, kCommand4, kCommand5, kCombo1, kCommand6,
                           kWebBrowser1, kProgressBar1}) {
    GtkWidget* control = c.of(window).widget();
    if (focus == control || gtk_widget_is_ancestor(focus, control)) return c.name;
  }
  GtkWidget* status = window.StatusBar1().widget();
  if (focus == status || gtk_widget_is_ancestor(focus, status)) return "StatusBar1";
  return std::string("an unknown ") + G_OBJECT_TYPE_NAME(focus);
}

TEST_F(WindowLayout, TabKeyVisitsTheControlsInTheirOrder) {
  BrowserWindow& window = ShowMaximised();
  ASSERT_TRUE(RunUntil([&] { return testing::IsActive(window); })) << "the window never got the keyboard";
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
      if (walk.from == std::string(p.control.name)) gtk_widget_grab_focus(p.control.of(window).widget());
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
