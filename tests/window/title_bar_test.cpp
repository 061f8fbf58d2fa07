// The caption as the window manager draws it in the window's title bar
// (openbox), not only as a string: a page's name that runs right to left,
// or holds a right-to-left override, leaves " - Tarvenna" at the right end,
// read left to right. Each page's title bar is compared, pixel for pixel,
// with the title bar the window manager draws for a caption that says the
// same in plain left-to-right text.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include "base/g_ref.h"
#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/escaped.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/widgets.h"
#include "window/browser_window.h"

// Last: the X headers define names that GTK's own use.
#include <gdk/gdkx.h>

namespace tarvenna {
namespace {

using testing::RunUntil;
using window::BrowserWindow;

struct Title {
  const char* name;
  std::string title;  // the page's
  std::string reads;  // what the title bar must read, in text without bidi
};

void PrintTo(const Title& title, std::ostream* out) { *out << title.name; }

std::string XId(BrowserWindow& window) {
  char id[32];
  std::snprintf(id, sizeof id, "0x%08lx", gdk_x11_window_get_xid(testing::GdkWindowOf(window)));
  return id;
}

// The window manager's title bar above the window: the frame's top edge,
// as _NET_FRAME_EXTENTS gives it, across the whole frame.
toolkit::Rect TitleBar(const std::string& id) {
  const testing::ClientArea client = testing::ClientAreaOf(id);
  const std::string said = testing::RunTool({"xprop", "-id", id, "_NET_FRAME_EXTENTS"});
  int left = 0, right = 0, top = 0, bottom = 0;
  const auto equals = said.find('=');
  if (equals == std::string::npos ||
      std::sscanf(said.c_str() + equals + 1, " %d, %d, %d, %d", &left, &right, &top, &bottom) != 4 || top <= 0)
    throw std::runtime_error("no frame extents: " + said);
  return {client.x - left, client.y - top, client.width + left + right, top};
}

// What the screen shows there now.
base::GRef<GdkPixbuf> Picture(const toolkit::Rect& part) {
  return base::GRef<GdkPixbuf>::Adopt(
      gdk_pixbuf_get_from_window(gdk_get_default_root_window(), part.x, part.y, part.width, part.height));
}

bool Same(GdkPixbuf* a, GdkPixbuf* b) {
  if (!a || !b || gdk_pixbuf_get_width(a) != gdk_pixbuf_get_width(b) ||
      gdk_pixbuf_get_height(a) != gdk_pixbuf_get_height(b) || gdk_pixbuf_get_n_channels(a) != gdk_pixbuf_get_n_channels(b))
    return false;
  const int row = gdk_pixbuf_get_width(a) * gdk_pixbuf_get_n_channels(a);
  for (int y = 0; y < gdk_pixbuf_get_height(a); ++y)
    if (std::memcmp(gdk_pixbuf_get_pixels(a) + y * gdk_pixbuf_get_rowstride(a),
                    gdk_pixbuf_get_pixels(b) + y * gdk_pixbuf_get_rowstride(b), static_cast<std::size_t>(row)) != 0)
      return false;
  return true;
}

void Keep(GdkPixbuf* picture, const std::string& name) {
  const char* folder = g_getenv("TARVENNA_SHOTS");
  if (folder && picture) gdk_pixbuf_save(picture, (std::string(folder) + "/" + name + ".png").c_str(), "png", nullptr, nullptr);
}

class TitleBars : public ::testing::TestWithParam<Title> {};

TEST_P(TitleBars, ReadLeftToRightWithTheSuffixLast) {
  const Title& title = GetParam();
  testing::HttpServer server;
  server.TitledPage("/home", "首页");
  server.TitledPage("/page", title.title);
  engine::WebKitEngine engine({server.Url("/home")});
  BrowserWindow& window = BrowserWindow::Create(engine);
  window.Show();
  ASSERT_TRUE(RunUntil([&] { return testing::Shows(window, "首页 - Tarvenna") && testing::IsMaximized(window); }));
  const toolkit::Rect bar = TitleBar(XId(window));

  // The window manager draws what the title bar must read, once the
  // caption says so in plain text.
  base::GRef<GdkPixbuf> before = Picture(bar);
  window.SetCaption(title.reads);
  base::GRef<GdkPixbuf> reads;
  ASSERT_TRUE(RunUntil([&] {
    reads = Picture(bar);
    return !Same(reads.get(), before.get());
  })) << "the window manager never drew the caption";

  // The page's own name draws the same.
  window.WebBrowser1().Navigate(server.Url("/page"));
  base::GRef<GdkPixbuf> drawn;
  EXPECT_TRUE(RunUntil([&] {
    if (!window.Caption().ends_with(" - Tarvenna") || window.WebBrowser1().LocationName() != title.title) return false;
    drawn = Picture(bar);
    return Same(drawn.get(), reads.get());
  })) << "the title bar reads otherwise; caption \"" << testing::Escaped(window.Caption()) << "\"";
  Keep(reads.get(), std::string("title-bar-") + title.name + "-reads");
  Keep(drawn.get(), std::string("title-bar-") + title.name + "-drawn");
  EXPECT_TRUE(testing::CloseAll());
}

// U+202E, the right-to-left override: the page's "efas gnp.exe" shows as
// "exe.png safe"; U+202D, the left-to-right one, shows Hebrew in the order
// it is drawn.
INSTANTIATE_TEST_SUITE_P(
    Pages, TitleBars,
    ::testing::Values(Title{"RightToLeftOverride", "\u202E" "efas gnp.exe", "exe.png safe - Tarvenna"},
                      Title{"Hebrew", "\u05E9\u05DC\u05D5\u05DD 1",
                            "\u202D" "1 \u05DD\u05D5\u05DC\u05E9" "\u202C - Tarvenna"},
                      Title{"Chinese", "示例页面", "示例页面 - Tarvenna"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvenna
