// Where a link goes: hovering a link shows its address over the bottom
// left corner of the part of the page the user sees, whatever the
// window's size, and moving off it takes the address away. Hostile
// addresses are shown harmlessly; the status line and the progress bar
// stay as they were, and the page stays drawn around and under it.

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <functional>
#include <string>

#include "base/g_connection.h"
#include "text/shown_text.h"
#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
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

constexpr const char* kLinkTarget = "tarvenna-link-target";
constexpr int kLinkWidth = 55, kLinkHeight = 20;  // each link, in a row along the page's top
constexpr guint8 kPage[] = {0xcc, 0xdd, 0xee};     // the page's colour

// The links of the page, left to right, with what their address shows.
struct Link {
  const char* name;
  std::string href;  // as the page's HTML has it
  std::function<bool(const std::string& shown, const std::string& base)> fits;
  const char* what;
};

bool HasNone(const std::string& text, const std::vector<gunichar>& hidden) {
  for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p))
    if (std::find(hidden.begin(), hidden.end(), g_utf8_get_char(p)) != hidden.end()) return false;
  return true;
}

bool Starts(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

std::vector<Link> Links() {
  const std::vector<gunichar> bidi{0x202A, 0x202B, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x200F};
  return {
      {"plain", "/target?x=1", [](auto& shown, auto& base) { return shown == base + "/target?x=1"; },
       "the address itself"},
      {"script", "javascript:alert(document.cookie)",
       [](auto& shown, auto&) { return shown == "javascript:alert(document.cookie)"; }, "the script address as it is"},
      {"bidi", "/&#x202E;gpj.exe",
       [bidi](auto& shown, auto& base) { return Starts(shown, base + "/") && HasNone(shown, bidi); },
       "no right-to-left override"},
      {"bidi-host", "http://exam&#x202E;elpm.com&#x202C;/&#x2067;x",
       [bidi](auto& shown, auto&) { return Starts(shown, "http://exam") && HasNone(shown, bidi); },
       "no right-to-left override in a host name"},
      {"control", "/a&#x1;b&#x7f;c&#x9;d&#xa;e&#x85;f",
       [](auto& shown, auto& base) {
         if (!Starts(shown, base + "/a")) return false;
         for (const char* p = shown.c_str(); *p; p = g_utf8_next_char(p))
           if (g_unichar_iscntrl(g_utf8_get_char(p))) return false;
         return true;
       },
       "no control character"},
      {"long", "/" + std::string(100 * 1024, 'a') + "z",
       [](auto& shown, auto& base) {
         return Starts(shown, base + "/aaaa") && shown.back() == 'z' &&
                g_utf8_strlen(shown.c_str(), -1) <= static_cast<glong>(text::kShownLimit) + 1;
       },
       "its start and end, shortened in the middle"},
  };
}

std::string PageOf(const std::vector<Link>& links) {
  std::string body;
  int x = 0;
  for (const Link& link : links) {
    body += "<a id='" + std::string(link.name) + "' href='" + link.href + "' style='position:absolute;left:" +
            std::to_string(x) + "px;top:0;width:" + std::to_string(kLinkWidth) + "px;height:" +
            std::to_string(kLinkHeight) + "px;background:#456;display:block'></a>";
    x += kLinkWidth + 5;
  }
  // One more at the bottom left corner of the page, where the address
  // shows, to be clicked through it.
  body += "<a id='corner' href='/clicked' style='position:absolute;left:0;bottom:0;width:300px;height:60px;"
          "background:#456;display:block'></a>";
  return testing::Page("链接", "<div style='position:absolute;inset:0;background:#cde'>" + body + "</div>");
}

// What the user sees of the page, from the window's own layout: the page
// cut off by the window's edges and by the status line wherever it lies
// over the page; and how wide the corner is before the progress bar.
struct Expected {
  toolkit::Rect visible;  // in the page's coordinates
  int clear_width;         // at the visible part's bottom left
};

Expected ExpectedOf(BrowserWindow& window, int label_height) {
  const toolkit::Rect page = window.Form().ChildRect(window.WebBrowser1().Widget());
  const toolkit::Rect status = window.Form().ChildRect(window.StatusBar1());
  const toolkit::Rect bar = window.Form().ChildRect(window.ProgressBar1());
  const int width = std::min(page.width, window.Form().Width() - page.x);
  const int height = std::min(page.height, status.y - page.y);
  int clear = width;
  const int bottom = page.y + height;
  if (bar.y < bottom && bar.y + bar.height > bottom - label_height && bar.x < width)
    clear = bar.x - page.x;
  return {toolkit::Rect{0, 0, width, height}, clear};
}

class LinkTargets : public ::testing::Test {
 protected:
  LinkTargets() : engine_({.home_address = server_.Url("/home")}) {
    server_.Page("/home", PageOf(Links()));
    server_.TitledPage("/clicked", "点到了");
  }
  ~LinkTargets() override { EXPECT_TRUE(testing::CloseAll()); }

  BrowserWindow& Open() {
    window_ = &BrowserWindow::Create(engine_);
    window_->Show();
    EXPECT_TRUE(RunUntil([&] {
      return testing::Shows(*window_, "链接 - Tarvenna") &&
             (testing::WindowState(*window_) & GDK_WINDOW_STATE_MAXIMIZED) && window_->Form().Width() == 1024;
    }));
    EXPECT_TRUE(RunUntil([&] { return PageDrawnAt(200, 40); })) << "the page was never drawn";
    // The caption comes with the title, before the load has ended: the
    // pictures to compare come once the status line has drawn that it has
    // (on a busy machine well after it was told).
    struct Drawn {
      toolkit::StatusBar& status;
      bool finished = false;
    } drawn{window_->StatusBar1()};
    base::SignalConnection draws(window_->StatusBar1().widget(), "draw",
                                 G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer data) -> gboolean {
                                   auto* drawn = static_cast<Drawn*>(data);
                                   drawn->finished = drawn->finished || drawn->status.Text() == "下载完成";
                                   return FALSE;
                                 }),
                                 &drawn, G_CONNECT_AFTER);
    gtk_widget_queue_draw(window_->StatusBar1().widget());
    EXPECT_TRUE(RunUntil([&] { return drawn.finished; })) << "the status line never said the page had finished";
    draws.Disconnect();
    return *window_;
  }

  GtkWidget* Label() { return testing::OverPage(*window_, kLinkTarget); }
  // On screen, and placed.
  bool Shown() {
    GdkWindow* window = Label() && gtk_widget_get_mapped(Label()) ? gtk_widget_get_window(Label()) : nullptr;
    return window && gdk_window_is_visible(window);
  }
  // Where the label lies, in the coordinates of widget.
  toolkit::Rect PlaceIn(toolkit::Control& control) { return testing::PlaceIn(Label(), control.widget()); }
  std::string Text() { return gtk_label_get_text(GTK_LABEL(Label())); }

  base::GRef<GdkPixbuf> Grab() { return testing::PictureOf(testing::GdkWindowOf(*window_)); }
  static const guint8* Pixel(const base::GRef<GdkPixbuf>& shot, int x, int y) {
    return gdk_pixbuf_get_pixels(shot.get()) + y * gdk_pixbuf_get_rowstride(shot.get()) +
           x * gdk_pixbuf_get_n_channels(shot.get());
  }
  static bool IsPage(const guint8* p) { return p[0] == kPage[0] && p[1] == kPage[1] && p[2] == kPage[2]; }
  // x, y in the page's coordinates.
  bool PageDrawnAt(int x, int y) {
    const toolkit::Rect page = window_->Form().ChildRect(window_->WebBrowser1().Widget());
    return IsPage(Pixel(Grab(), page.x + x, page.y + y));
  }
  // The pixels of a rectangle of the window that are not the page's colour.
  int NotPage(const base::GRef<GdkPixbuf>& shot, const toolkit::Rect& r) {
    int count = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) count += !IsPage(Pixel(shot, x, y));
    return count;
  }
  // The pixels of a rectangle dark enough to be text.
  static int Dark(const base::GRef<GdkPixbuf>& shot, const toolkit::Rect& r) {
    int count = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) {
        const guint8* p = Pixel(shot, x, y);
        count += p[0] + p[1] + p[2] < 3 * 96;
      }
    return count;
  }
  // The same rectangle in two pictures differs in that many pixels.
  static int Changed(const base::GRef<GdkPixbuf>& a, const base::GRef<GdkPixbuf>& b,
                     const toolkit::Rect& r) {
    int count = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x)
        count += !std::equal(Pixel(a, x, y), Pixel(a, x, y) + 3, Pixel(b, x, y));
    return count;
  }

  testing::ScreenPoint OnPage(int x, int y) { return testing::OnScreen(window_->WebBrowser1().Widget(), x, y); }
  testing::ScreenPoint OnLink(int index) { return OnPage(index * (kLinkWidth + 5) + kLinkWidth / 2, kLinkHeight / 2); }
  // Over the page, away from every link.
  testing::ScreenPoint OffLinks() { return OnPage(150, 60); }

  // The label lies in the visible part's bottom left corner, no wider than
  // the corner's clear width or half the visible width.
  void ExpectInTheCorner() {
    const toolkit::Rect a = PlaceIn(window_->WebBrowser1().Widget());
    const Expected expected = ExpectedOf(*window_, a.height);
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y + a.height, expected.visible.height) << "not at the bottom of what is seen";
    EXPECT_GT(a.width, 20);
    EXPECT_LE(a.width, std::min(expected.clear_width, expected.visible.width / 2));
    EXPECT_GT(a.height, 8);
    EXPECT_LT(a.height, 40);
  }

  testing::HttpServer server_;
  engine::WebKitEngine engine_;
  BrowserWindow* window_ = nullptr;
};

// At every size the window can have, the address comes at the bottom left
// of what the user sees of the page, and goes when the pointer leaves.
TEST_F(LinkTargets, HoveringShowsTheAddressInTheVisibleCornerAtEverySize) {
  BrowserWindow& window = Open();
  const std::string status = window.StatusBar1().Text();
  const struct {
    const char* name;
    std::function<void()> make;
    int width;
  } sizes[] = {
      {"maximised", [] {}, 1024},
      {"restored", [&] { gtk_window_unmaximize(testing::GtkWindowOf(window)); }, 312},
      {"800-wide", [&] { gtk_window_resize(testing::GtkWindowOf(window), 800, 560); }, 800},
  };
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.name);
    size.make();
    ASSERT_TRUE(RunUntil([&] { return window.Form().Width() == size.width; }));
    testing::MoveTo(OffLinks());
    ASSERT_TRUE(RunUntil([&] { return !Shown(); }));
    testing::MoveTo(OnLink(0));
    ASSERT_TRUE(RunUntil([&] { return Shown() && Text() == server_.Url("/target?x=1"); }))
        << "no address shown: " << (Label() ? Text() : "no label");
    ExpectInTheCorner();
    testing::Screenshot(std::string("link-target-") + size.name);
    EXPECT_EQ(window.StatusBar1().Text(), status) << "the status line was written";
    testing::MoveTo(OffLinks());
    EXPECT_TRUE(RunUntil([&] { return !Shown(); })) << "the address stayed after the pointer left the link";
  }
  // The window changing size under a shown address: once the status line
  // has its new place, the address sits on it again.
  testing::MoveTo(OnLink(0));
  ASSERT_TRUE(RunUntil([&] { return Shown(); }));
  gtk_window_resize(testing::GtkWindowOf(window), 900, 640);
  EXPECT_TRUE(RunUntil([&] {
    const toolkit::Rect a = PlaceIn(window.WebBrowser1().Widget());
    return window.Form().Height() == 640 &&
           a.y + a.height == ExpectedOf(window, a.height).visible.height;
  })) << "the address stayed where the status line was before";
  ExpectInTheCorner();
  // Off the page altogether, onto the tool bar.
  testing::MoveTo(testing::OnScreen(window.Command1()));
  EXPECT_TRUE(RunUntil([&] { return !Shown(); })) << "the address stayed with the pointer off the page";
  EXPECT_EQ(window.StatusBar1().Text(), status);
}

// Addresses a page chose to mislead or to stall: each shown readable and
// harmless, and shown at once.
TEST_F(LinkTargets, HostileAddressesAreShownHarmlessly) {
  BrowserWindow& window = Open();
  const std::string status = window.StatusBar1().Text();
  const std::string base = server_.Url("");
  const std::vector<Link> links = Links();
  for (std::size_t i = 0; i < links.size(); ++i) {
    SCOPED_TRACE(links[i].name);
    testing::MoveTo(OffLinks());
    ASSERT_TRUE(RunUntil([&] { return !Shown(); }));
    testing::MoveTo(OnLink(static_cast<int>(i)));
    EXPECT_TRUE(RunUntil([&] { return Shown() && links[i].fits(Text(), base); }))
        << links[i].what << ", but: " << (Label() ? Text().substr(0, 300) : "no label");
    ExpectInTheCorner();
    EXPECT_EQ(window.StatusBar1().Text(), status);
  }
  testing::Screenshot("link-target-hostile");
  // The page still answers.
  EXPECT_EQ(testing::Evaluate(testing::ViewOf(window), "document.title"), "链接");
}

// The address lies over the page without covering the status line or the
// progress bar, the page stays drawn around it and is drawn whole again
// once it goes, and a click on a link under it reaches the link.
TEST_F(LinkTargets, ThePageStaysDrawnAndClickableUnderTheAddress) {
  BrowserWindow& window = Open();
  const toolkit::Rect page = window.Form().ChildRect(window.WebBrowser1().Widget());
  const toolkit::Rect status = window.Form().ChildRect(window.StatusBar1());
  // The bar's face: its rounded corners blend with whatever its window
  // held before it was drawn.
  toolkit::Rect face = window.Form().ChildRect(window.ProgressBar1());
  face = toolkit::Rect{face.x + 1, face.y + 1, face.width - 2, face.height - 2};
  // A strip of plain page beside the corner link, and the page's middle.
  const toolkit::Rect beside{page.x + 310, page.y + page.height - 60, 360, 60};
  const toolkit::Rect middle{page.x + 100, page.y + 100, 800, 400};
  testing::MoveTo(OffLinks());
  // The screen as it has settled: on a busy machine a picture may catch the
  // status line halfway through drawing its text.
  base::GRef<GdkPixbuf> before;
  ASSERT_TRUE(RunUntil([&] {
    const auto shot = Grab();
    const bool settled = before && Changed(before, shot, status) == 0 && Changed(before, shot, face) == 0;
    before = shot;
    return settled && NotPage(shot, beside) == 0 && NotPage(shot, middle) == 0 && Dark(shot, status) > 50;
  })) << "the page or the status line's text was never drawn";

  testing::MoveTo(OnPage(150, page.height - 10));  // on the corner link, where the address comes
  ASSERT_TRUE(RunUntil([&] { return Shown() && Text() == server_.Url("/clicked"); }));
  const toolkit::Rect label = PlaceIn(window.Form());
  // Drawn: its frame and text differ from the link's colour beneath.
  EXPECT_TRUE(RunUntil([&] { return Changed(before, Grab(), label) > label.width * label.height / 2; }))
      << "the address is not on the screen";
  testing::Screenshot("link-target-corner");
  // Once the screen has settled with the address on it.
  base::GRef<GdkPixbuf> during;
  RunUntil([&] {
    const auto shot = Grab();
    const bool settled = during && Changed(during, shot, status) == 0 && Changed(during, shot, face) == 0;
    during = shot;
    return settled && Changed(before, shot, status) == 0 && Changed(before, shot, face) == 0;
  });
  EXPECT_EQ(Changed(before, during, status), 0) << "the status line changed under the address";
  EXPECT_EQ(Changed(before, during, face), 0) << "the progress bar changed under the address";
  EXPECT_EQ(NotPage(during, beside), 0) << "the page beside the address is not drawn";
  EXPECT_EQ(NotPage(during, middle), 0);

  testing::MoveTo(OffLinks());
  ASSERT_TRUE(RunUntil([&] { return !Shown(); }));
  EXPECT_TRUE(RunUntil([&] { return Changed(before, Grab(), label) == 0; }))
      << "the page was not drawn again where the address was";
  EXPECT_EQ(NotPage(Grab(), middle), 0);
  testing::Screenshot("link-target-gone");

  // The pointer over the address is over the link: it stays, and a click
  // goes to the link.
  testing::MoveTo(OnPage(20, page.height - 8));
  ASSERT_TRUE(RunUntil([&] { return Shown(); }));
  testing::RunFor(200ms);
  EXPECT_TRUE(Shown()) << "the address went with the pointer over it";
  testing::ClickAt(OnPage(20, page.height - 8));
  EXPECT_TRUE(RunUntil([&] { return testing::Shows(window, "点到了 - Tarvenna"); }))
      << "the click did not reach the link";
  EXPECT_TRUE(RunUntil([&] { return !Shown(); })) << "the address stayed on the new page";
}

}  // namespace
}  // namespace tarvenna
