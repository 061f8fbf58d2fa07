// After a pop-up of the engine's own (the date, colour and list pickers,
// the context menu), a pointer lock, typing into a page, or a minimised
// and restored window, the next page is shown: checked by the pixels on
// the display, with and without compositing. The same cases run once more
// under zh_CN.UTF-8, where GTK takes the X input method for typing.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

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
using testing::Shows;
using window::BrowserWindow;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};

// What the display shows at a point of the screen, as a user sees it: read
// from the root window, not from the browser's own windows.
Rgb OnDisplay(testing::ScreenPoint at) {
  auto pixel = testing::PictureOf(gdk_get_default_root_window(), {at.x, at.y, 1, 1});
  const guint8* p = gdk_pixbuf_get_pixels(pixel.get());
  return Rgb{p[0], p[1], p[2]};
}

// The pop-ups on screen: every window other than a browser window, every
// menu and every popover, from when it is mapped until it is unmapped.
class PopupWatch {
 public:
  PopupWatch()
      : map_(g_signal_lookup("map", GTK_TYPE_WIDGET)),
        unmap_(g_signal_lookup("unmap", GTK_TYPE_WIDGET)),
        map_hook_(g_signal_add_emission_hook(map_, 0, Mapped, this, nullptr)),
        unmap_hook_(g_signal_add_emission_hook(unmap_, 0, Unmapped, this, nullptr)) {}
  ~PopupWatch() {
    g_signal_remove_emission_hook(map_, map_hook_);
    g_signal_remove_emission_hook(unmap_, unmap_hook_);
  }
  PopupWatch(const PopupWatch&) = delete;
  PopupWatch& operator=(const PopupWatch&) = delete;

  // The pop-up of that GTK type on screen, or null.
  GtkWidget* Shown(const std::string& type) const {
    for (GtkWidget* shown : shown_)
      if (type == G_OBJECT_TYPE_NAME(shown)) return shown;
    return nullptr;
  }
  bool AnyShown() const { return !shown_.empty(); }
  std::string Described() const {
    std::string text;
    for (GtkWidget* shown : shown_) text += std::string(G_OBJECT_TYPE_NAME(shown)) + " ";
    return text.empty() ? "none" : text;
  }

 private:
  static bool IsPopup(GtkWidget* widget) {
    if (GTK_IS_POPOVER(widget) || GTK_IS_MENU(widget)) return true;
    return GTK_IS_WINDOW(widget) && !dynamic_cast<BrowserWindow*>(toolkit::TopWindow::Of(widget));
  }
  static gboolean Mapped(GSignalInvocationHint*, guint, const GValue* values, gpointer self) {
    auto* widget = GTK_WIDGET(g_value_get_object(&values[0]));
    if (IsPopup(widget)) static_cast<PopupWatch*>(self)->shown_.insert(widget);
    return TRUE;
  }
  static gboolean Unmapped(GSignalInvocationHint*, guint, const GValue* values, gpointer self) {
    static_cast<PopupWatch*>(self)->shown_.erase(GTK_WIDGET(g_value_get_object(&values[0])));
    return TRUE;
  }

  guint map_, unmap_;
  gulong map_hook_, unmap_hook_;
  std::set<GtkWidget*> shown_;
};

// Lets every page that asks have the pointer, before anything else
// decides: the test is of the drawing, whatever the browser's own answer.
class PointerLockAllowed {
 public:
  PointerLockAllowed()
      : view_class_(g_type_class_ref(WEBKIT_TYPE_WEB_VIEW)),
        signal_(g_signal_lookup("permission-request", WEBKIT_TYPE_WEB_VIEW)),
        hook_(g_signal_add_emission_hook(signal_, 0, Asked, nullptr, nullptr)) {}
  ~PointerLockAllowed() {
    g_signal_remove_emission_hook(signal_, hook_);
    g_type_class_unref(view_class_);
  }
  PointerLockAllowed(const PointerLockAllowed&) = delete;
  PointerLockAllowed& operator=(const PointerLockAllowed&) = delete;

 private:
  static gboolean Asked(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
    auto* request = static_cast<GObject*>(g_value_get_object(&values[1]));
    if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request))
      webkit_permission_request_allow(WEBKIT_PERMISSION_REQUEST(request));
    return TRUE;
  }
  gpointer view_class_;  // the signal exists once the class does
  guint signal_;
  gulong hook_;
};

std::string Page(const std::string& title, const std::string& colour, const std::string& body,
                 const std::string& body_attributes = "") {
  return "<!DOCTYPE html><html style='background:" + colour + "'><head><meta charset=utf-8><title>" + title +
         "</title></head><body style='margin:0;height:100vh' " + body_attributes + ">" + body + "</body></html>";
}

// Where each page holds what the user opens: the top left corner.
constexpr const char* kAtCorner = "position:absolute;left:20px;top:20px;width:200px;height:30px";

class PagePaint;

struct Case {
  const char* name;
  std::string page;
  void (*open_and_close)(PagePaint&);
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class PagePaint : public ::testing::TestWithParam<std::tuple<Case, bool>> {
 protected:
  PagePaint()
      : engine_({.home_address = server_.Url("/home"), .hardware_acceleration = std::get<1>(GetParam())}),
        window_(BrowserWindow::Create(engine_)) {
    server_.Page("/home", Page("首页", "#ffffff", ""));
    server_.Page("/before", std::get<0>(GetParam()).page);
    server_.Page("/after", Page("之后", "#00ff00", ""));
  }
  void TearDown() override { EXPECT_TRUE(testing::CloseAll()); }

 public:
  toolkit::Control& PageArea() { return window_.WebBrowser1().Widget(); }
  WebKitWebView* View() { return testing::ViewOf(window_); }
  BrowserWindow& Window() { return window_; }
  const PopupWatch& Popups() const { return popups_; }

  // The colour of the page area, away from where anything was opened.
  Rgb PageColour() {
    GtkWidget* area = PageArea().widget();
    return OnDisplay(testing::OnScreen(area, gtk_widget_get_allocated_width(area) * 3 / 4,
                                       gtk_widget_get_allocated_height(area) / 2));
  }

 protected:
  testing::HttpServer server_;
  engine::WebKitEngine engine_;
  BrowserWindow& window_;
  PopupWatch popups_;
  PointerLockAllowed pointer_lock_allowed_;
};

TEST_P(PagePaint, TheNextPageIsShown) {
  window_.Show();
  ASSERT_TRUE(RunUntil([&] { return Shows(window_, "首页 - Tarvenna"); })) << window_.Caption();
  window_.WebBrowser1().Navigate(server_.Url("/before"));
  ASSERT_TRUE(RunUntil([&] { return Shows(window_, "之前 - Tarvenna"); })) << window_.Caption();
  ASSERT_TRUE(RunUntil([&] { return PageColour() == kRed; })) << "the first page was never shown: " << PageColour();

  std::get<0>(GetParam()).open_and_close(*this);
  if (HasFatalFailure()) return;

  window_.WebBrowser1().Navigate(server_.Url("/after"));
  ASSERT_TRUE(RunUntil([&] { return Shows(window_, "之后 - Tarvenna"); })) << window_.Caption();
  EXPECT_TRUE(RunUntil([&] { return PageColour() == kGreen; }, 5s))
      << "the page area still shows " << PageColour() << " after the next page loaded";
}

void ClickInCorner(PagePaint& test) { testing::ClickAt(testing::OnScreen(test.PageArea(), 40, 35)); }

// Opens a pop-up with a click in the page's corner, waits for it, and
// closes it with Esc.
template <const char* kType>
void PickerClosedWithEsc(PagePaint& test) {
  ClickInCorner(test);
  ASSERT_TRUE(RunUntil([&] { return test.Popups().Shown(kType); }, 5s))
      << "no " << kType << " came up; shown: " << test.Popups().Described();
  // A dialog hears the key once the window manager has given it the focus.
  GtkWidget* popup = test.Popups().Shown(kType);
  if (GTK_IS_DIALOG(popup)) {
    ASSERT_TRUE(RunUntil([&] { return gtk_window_is_active(GTK_WINDOW(popup)); }, 5s)) << "the dialog got no focus";
  }
  testing::PressKey("Escape");
  ASSERT_TRUE(RunUntil([&] { return !test.Popups().AnyShown(); }, 5s))
      << "Esc left pop-ups: " << test.Popups().Described();
}

constexpr char kPopover[] = "GtkPopover";
constexpr char kColourDialog[] = "GtkColorChooserDialog";
constexpr char kPopupWindow[] = "GtkWindow";

// The page's context menu, opened with the right button and closed with a
// click on the page beside it.
void ContextMenuClosedWithAClick(PagePaint& test) {
  testing::ClickAt(testing::OnScreen(test.PageArea(), 40, 35));  // the pointer is there first
  testing::RunTool({"xdotool", "click", "3"});
  ASSERT_TRUE(RunUntil([&] { return test.Popups().Shown("GtkMenu"); }, 5s))
      << "no menu came up; shown: " << test.Popups().Described();
  GtkWidget* area = test.PageArea().widget();
  testing::ClickAt(testing::OnScreen(area, gtk_widget_get_allocated_width(area) / 2, 20));
  ASSERT_TRUE(RunUntil([&] { return !test.Popups().AnyShown(); }, 5s))
      << "the click left pop-ups: " << test.Popups().Described();
}

bool Answers(PagePaint& test, const std::string& script, const std::string& answer) {
  return RunUntil([&] { return testing::Evaluate(test.View(), script, 2s) == answer; }, 5s);
}

// A page that takes the pointer on a click, let go with Esc.
void PointerLockEndedWithEsc(PagePaint& test) {
  ClickInCorner(test);
  ASSERT_TRUE(Answers(test, "document.pointerLockElement !== null", "true")) << "the page never got the pointer";
  testing::PressKey("Escape");
  ASSERT_TRUE(Answers(test, "document.pointerLockElement === null", "true")) << "Esc left the pointer locked";
}

// A few letters typed into a text field of the page.
void Typed(PagePaint& test) {
  ClickInCorner(test);
  ASSERT_TRUE(Answers(test, "document.activeElement === document.querySelector('input')", "true"))
      << "the click did not reach the text field";
  testing::TypeText("abc");
  ASSERT_TRUE(Answers(test, "document.querySelector('input').value", "abc")) << "the letters never reached the page";
}

// What the window manager does with the window's minimise button and with
// a click on the window in its list.
void MinimisedAndRestored(PagePaint& test) {
  std::string id;
  for (const testing::ListedWindow& listed : testing::ListWindows())
    if (listed.title == test.Window().Caption()) id = listed.id;
  ASSERT_FALSE(id.empty()) << "the window manager does not list the window";
  auto iconified = [&] { return (testing::WindowState(test.Window()) & GDK_WINDOW_STATE_ICONIFIED) != 0; };
  testing::RunTool({"xdotool", "windowminimize", id});
  ASSERT_TRUE(RunUntil(iconified, 5s)) << "the window was not minimised";
  testing::RunTool({"wmctrl", "-i", "-a", id});
  ASSERT_TRUE(RunUntil([&] { return !iconified(); }, 5s)) << "the window was not restored";
  ASSERT_TRUE(RunUntil([&] { return test.PageColour() == kRed; }, 5s))
      << "the restored window does not show its page: " << test.PageColour();
}

// The page's window becomes an X window of its own, as it does for the X
// input method and for a page that takes the pointer: both ask for it.
void PageGivenAnXWindow(PagePaint& test) {
  gdk_window_ensure_native(gtk_widget_get_window(GTK_WIDGET(test.View())));
}

std::string Before(const std::string& body, const std::string& body_attributes = "") {
  return Page("之前", "#ff0000", body, body_attributes);
}
std::string InCorner(const std::string& element, const std::string& attributes, const std::string& inside = "") {
  return "<" + element + " " + attributes + " style='" + kAtCorner + "'>" + inside + "</" + element + ">";
}

const Case kCases[] = {
    {"DatePicker", Before(InCorner("input", "type=date")), PickerClosedWithEsc<kPopover>},
    {"ColourPicker", Before(InCorner("input", "type=color")), PickerClosedWithEsc<kColourDialog>},
    {"ListPicker", Before(InCorner("select", "", "<option>一</option><option>二</option><option>三</option>")),
     PickerClosedWithEsc<kPopupWindow>},
    {"ContextMenu", Before(""), ContextMenuClosedWithAClick},
    {"PointerLock", Before("", "onclick='document.body.requestPointerLock()'"), PointerLockEndedWithEsc},
    {"Typing", Before(InCorner("input", "")), Typed},
    {"MinimisedAndRestored", Before(""), MinimisedAndRestored},
    {"PageWithAnXWindowOfItsOwn", Before(""), PageGivenAnXWindow},
};

// The cases run in the locale the test was given (the C library must have
// it), so that GTK types the way a user of that locale gets.
TEST(PagePaintLocale, IsTheOneAskedFor) {
  const char* asked = std::getenv("LC_ALL");
  if (!asked) GTEST_SKIP() << "no locale asked for";
  EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), asked);
}

INSTANTIATE_TEST_SUITE_P(, PagePaint, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<PagePaint::ParamType>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Composited" : "WithoutCompositing");
                         });

}  // namespace
}  // namespace tarvenna
