// A page that asks for a new window, by a target="_blank" link or by a
// script run from the user's click, gets a whole new browser window of its
// own, and so does a link the user clicks with the middle button or with
// Ctrl held: real clicks on real pages in WebKit, served from a local
// server. And the handler's steps in their order, on fake components.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <glib-object.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/failure.h"
#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/failure_recorder.h"
#include "tests/support/fake_component.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/widgets.h"
#include "window/browser_window.h"

namespace tarvenna {
namespace {

using ::testing::Contains;
using ::testing::Not;
using testing::BrowserWindows;
using testing::RunUntil;
using testing::Shows;
using window::BrowserWindow;

// The two ways a page asks for a window. Each page covers itself whole
// with what opens the next one, so a click anywhere on it does.
struct Kind {
  const char* name;
  const char* prefix;  // the pages' paths
  std::string (*opener)(const std::string& href);
};

using testing::Page;

using testing::kCover;

const Kind kKinds[] = {
    {"BlankTargetLink", "/link",
     [](const std::string& href) {
       return "<a target='_blank' href='" + href + "' style='" + kCover + "'>新窗口</a>";
     }},
    {"ScriptFromAClick", "/script",
     [](const std::string& href) {
       return "<div onclick=\"window.open('" + href + "')\" style='" + kCover + "'>新窗口</div>";
     }},
};

// What WebKit starts loading and what it shows, page by page: a page
// that flashed up in a window, however briefly, started loading there.
class PageLoads {
 public:
  PageLoads() : type_(g_type_class_ref(WEBKIT_TYPE_WEB_VIEW)) {
    hook_ = g_signal_add_emission_hook(Signal(), 0, Hook, this, nullptr);
  }
  ~PageLoads() {
    g_signal_remove_emission_hook(Signal(), hook_);
    g_type_class_unref(type_);
  }
  PageLoads(const PageLoads&) = delete;
  PageLoads& operator=(const PageLoads&) = delete;

  // The addresses known when loads started (a page opened by a script
  // starts before it knows one), and those shown.
  std::vector<std::string> Started(GtkWidget* page) const { return Find(started_, page); }
  std::vector<std::string> Committed(GtkWidget* page) const { return Find(committed_, page); }

 private:
  using Log = std::map<GtkWidget*, std::vector<std::string>>;
  static std::vector<std::string> Find(const Log& log, GtkWidget* page) {
    auto it = log.find(page);
    return it == log.end() ? std::vector<std::string>{} : it->second;
  }
  static guint Signal() { return g_signal_lookup("load-changed", WEBKIT_TYPE_WEB_VIEW); }
  static gboolean Hook(GSignalInvocationHint*, guint, const GValue* params, gpointer data) {
    auto* self = static_cast<PageLoads*>(data);
    auto* view = static_cast<GtkWidget*>(g_value_get_object(&params[0]));
    const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view));
    const auto event = static_cast<WebKitLoadEvent>(g_value_get_enum(&params[1]));
    if (event == WEBKIT_LOAD_STARTED) self->started_[view].push_back(uri ? uri : "");
    if (event == WEBKIT_LOAD_COMMITTED) self->committed_[view].push_back(uri ? uri : "");
    return TRUE;
  }

  gpointer type_;
  gulong hook_;
  Log started_, committed_;
};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

class Windows : public ::testing::Test {
 protected:
  Windows() {
    server.TitledPage("/home", "首页");
    for (const Kind& kind : kKinds) {
      const std::string p = kind.prefix;
      server.Page(p + "1", Page("第一页", kind.opener(p + "2")));
      server.Page(p + "2", Page("第二页", kind.opener(p + "3")));
      server.Page(p + "3", Page("第三页", kind.opener(p + "4")));
      server.TitledPage(p + "4", "第四页");
    }
    // A page that tries to open a window by itself, and says whether it may.
    server.Page("/on-load",
                Page("载入中", "<script>document.title = window.open('/link4') ? '已打开' : '已拦截';</script>"));
    first.Show();
  }
  ~Windows() override {
    for (BrowserWindow* window : BrowserWindows()) gtk_widget_hide(window->widget());  // each frees itself
    EXPECT_TRUE(RunUntil([] { return BrowserWindows().empty(); }, std::chrono::seconds(5)))
        << BrowserWindows().size() << " windows stayed";
  }

  std::string Url(const std::string& prefix, int n) const { return server.Url(prefix + std::to_string(n)); }
  // The window shows its page: the page's colour in the middle of it, and
  // the progress bar's window stacked above the page's, as in the first
  // window, though a new window's page comes into sight later than the bar.
  static ::testing::AssertionResult ShowsItsPage(BrowserWindow& window) {
    GtkWidget* page = testing::PageView(window);
    if (!gtk_widget_get_mapped(page)) return ::testing::AssertionFailure() << "the page is not in sight";
    GdkWindow* top = testing::GdkWindowOf(window);
    const toolkit::Rect a = testing::AllocationOf(page);
    auto shot = testing::PictureOf(top, {a.x + a.width / 2, a.y + a.height / 2, 1, 1});
    const guint8* p = gdk_pixbuf_get_pixels(shot.get());
    if (p[0] != 0xcc || p[1] != 0xdd || p[2] != 0xee)
      return ::testing::AssertionFailure() << "the page's middle shows rgb(" << int{p[0]} << "," << int{p[1]} << ","
                                           << int{p[2]} << ")";
    const std::vector<GdkWindow*> siblings = testing::ChildWindows(top);  // topmost first
    auto place = [&](GtkWidget* w) { return std::find(siblings.begin(), siblings.end(), gtk_widget_get_window(w)); };
    if (place(window.ProgressBar1().widget()) > place(page))
      return ::testing::AssertionFailure() << "the page's window lies above the progress bar's";
    return ::testing::AssertionSuccess();
  }
  int Requested(const std::string& path) const {
    const auto& requests = server.Requests();
    return static_cast<int>(std::count(requests.begin(), requests.end(), path));
  }

  // Clicks the middle of the window's page, as a user would, and returns
  // the one new window that opens.
  BrowserWindow* ClickOpensOneWindow(BrowserWindow& window) {
    const std::vector<BrowserWindow*> before = BrowserWindows();
    testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget()));
    if (!RunUntil([&] { return BrowserWindows().size() > before.size(); })) return nullptr;
    BrowserWindow* opened = nullptr;
    for (BrowserWindow* candidate : BrowserWindows())
      if (std::find(before.begin(), before.end(), candidate) == before.end()) opened = candidate;
    return opened;
  }

  // Takes the page's link into the keyboard's focus and presses Enter on
  // it, as a user tabbing to it does.
  BrowserWindow* KeyOpensOneWindow(BrowserWindow& window) {
    const std::vector<BrowserWindow*> before = BrowserWindows();
    gtk_widget_grab_focus(testing::PageView(window));
    if (testing::Evaluate(testing::ViewOf(window), "document.querySelector('a').focus(); document.activeElement.tagName") !=
        "A")
      return nullptr;
    testing::PressKey("Return");
    if (!RunUntil([&] { return BrowserWindows().size() > before.size(); })) return nullptr;
    BrowserWindow* opened = nullptr;
    for (BrowserWindow* candidate : BrowserWindows())
      if (std::find(before.begin(), before.end(), candidate) == before.end()) opened = candidate;
    return opened;
  }

  testing::HttpServer server;
  PageLoads loads;
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  BrowserWindow& first = BrowserWindow::Create(engine);
};

class NewWindow : public Windows, public ::testing::WithParamInterface<Kind> {
 protected:
  std::string Path(int n) const { return GetParam().prefix + std::to_string(n); }
  std::string Url(int n) const { return server.Url(Path(n)); }
};

TEST_P(NewWindow, EachClickOpensOneIndependentWindow) {
  ASSERT_TRUE(RunUntil([&] { return Shows(first, "首页 - Tarvenna") && testing::IsMaximized(first); }));

  // The user types the first page into the first window.
  testing::ClickAt(testing::OnScreen(first.Combo1(), 60, gtk_widget_get_allocated_height(first.Combo1().widget()) / 2));
  testing::PressKey("ctrl+a");
  testing::TypeText(server.HostPort(Path(1)));
  testing::PressKey("Return");
  ASSERT_TRUE(RunUntil([&] { return Shows(first, "第一页 - Tarvenna"); })) << first.Caption();
  ASSERT_EQ(first.Combo1().ListCount(), 1);

  BrowserWindow* second = ClickOpensOneWindow(first);
  ASSERT_NE(second, nullptr);
  // It follows its own page, from its own start: maximised, with nothing
  // in its list. The home page was never asked for it: the page the user
  // clicked is the first and only one it shows.
  ASSERT_TRUE(RunUntil([&] { return Shows(*second, "第二页 - Tarvenna") && testing::IsMaximized(*second); }))
      << second->Caption();
  EXPECT_TRUE(second->Visible());
  EXPECT_TRUE(RunUntil([&] { return ShowsItsPage(*second); })) << ShowsItsPage(*second).message();
  EXPECT_EQ(second->Combo1().Text(), Url(2));
  EXPECT_EQ(second->Combo1().ListCount(), 0);
  EXPECT_EQ(second->ProgressBar1().Fraction(), 1.0);
  EXPECT_EQ(BrowserWindows().size(), 2u);
  EXPECT_EQ(Requested("/home"), 1);
  EXPECT_THAT(loads.Started(testing::PageView(*second)), Not(Contains(server.Url("/home"))));
  EXPECT_EQ(loads.Committed(testing::PageView(*second)), std::vector<std::string>{Url(2)});

  // The first window is as it was.
  EXPECT_EQ(first.Caption(), "第一页 - Tarvenna");
  EXPECT_EQ(first.Combo1().Text(), Url(1));
  ASSERT_EQ(first.Combo1().ListCount(), 1);
  EXPECT_EQ(first.Combo1().List(0), Url(1));

  // The new window's page opens a further window in the same way.
  BrowserWindow* third = ClickOpensOneWindow(*second);
  ASSERT_NE(third, nullptr);
  ASSERT_TRUE(RunUntil([&] { return Shows(*third, "第三页 - Tarvenna") && testing::IsMaximized(*third); }))
      << third->Caption();
  EXPECT_TRUE(RunUntil([&] { return ShowsItsPage(*third); })) << ShowsItsPage(*third).message();
  EXPECT_EQ(third->Combo1().Text(), Url(3));
  EXPECT_EQ(third->Combo1().ListCount(), 0);
  EXPECT_EQ(BrowserWindows().size(), 3u);
  EXPECT_EQ(second->Caption(), "第二页 - Tarvenna");
  EXPECT_EQ(second->Combo1().Text(), Url(2));
  EXPECT_EQ(Requested("/home"), 1);
  EXPECT_THAT(loads.Started(testing::PageView(*third)), Not(Contains(server.Url("/home"))));
  EXPECT_EQ(loads.Committed(testing::PageView(*third)), std::vector<std::string>{Url(3)});
  EXPECT_EQ(Requested(Path(2)), 1);
  EXPECT_EQ(Requested(Path(3)), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NewWindow, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// Closing either of two windows frees it and leaves the other one
// working: it still loads pages and still opens windows.
class Closing : public Windows, public ::testing::WithParamInterface<bool> {};

TEST_P(Closing, EitherOfTwoWindowsLeavesTheOther) {
  const bool close_first = GetParam();
  ASSERT_TRUE(RunUntil([&] { return Shows(first, "首页 - Tarvenna") && testing::IsMaximized(first); }));
  first.WebBrowser1().Navigate(Url("/link", 1));
  ASSERT_TRUE(RunUntil([&] { return Shows(first, "第一页 - Tarvenna"); })) << first.Caption();
  BrowserWindow* second = ClickOpensOneWindow(first);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(RunUntil([&] { return Shows(*second, "第二页 - Tarvenna") && testing::IsMaximized(*second); }));

  BrowserWindow& closing = close_first ? first : *second;
  BrowserWindow& staying = close_first ? *second : first;
  gpointer page = testing::ViewOf(closing);
  g_object_add_weak_pointer(G_OBJECT(page), &page);
  closing.Close();  // as the window manager's close button does
  const bool freed = RunUntil([&] { return BrowserWindows().size() == 1 && page == nullptr; });
  if (page) g_object_remove_weak_pointer(G_OBJECT(page), &page);
  ASSERT_TRUE(freed) << "windows left: " << BrowserWindows().size();
  ASSERT_EQ(BrowserWindows().front(), &staying);

  // The window left still opens windows and still loads pages.
  EXPECT_EQ(staying.Caption(), close_first ? "第二页 - Tarvenna" : "第一页 - Tarvenna");
  // By the keyboard: the first click on the window left after its opener
  // closed now and then reaches GTK's top-level window, not the page.
  BrowserWindow* next = KeyOpensOneWindow(staying);
  ASSERT_NE(next, nullptr);
  const std::string next_caption = close_first ? "第三页 - Tarvenna" : "第二页 - Tarvenna";
  EXPECT_TRUE(RunUntil([&] { return Shows(*next, next_caption); })) << next->Caption();
  staying.WebBrowser1().Navigate(Url("/link", 4));
  EXPECT_TRUE(RunUntil([&] { return Shows(staying, "第四页 - Tarvenna"); })) << staying.Caption();
}

INSTANTIATE_TEST_SUITE_P(Which, Closing, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "First" : "Second"); });

// A page may not open a window on its own, without the user's click: the
// request is refused inside the engine, and nothing is fetched for it.
TEST_F(Windows, APageOpensNoWindowByItself) {
  ASSERT_TRUE(RunUntil([&] { return Shows(first, "首页 - Tarvenna"); }));
  first.WebBrowser1().Navigate(server.Url("/on-load"));
  ASSERT_TRUE(RunUntil([&] { return first.StatusBar1().Text() == "下载完成" && first.Caption() != "首页 - Tarvenna"; }));
  EXPECT_EQ(first.Caption(), "已拦截 - Tarvenna");
  testing::RunFor(std::chrono::milliseconds(300));
  EXPECT_EQ(BrowserWindows().size(), 1u);
  EXPECT_EQ(Requested("/link4"), 0);
}

// ---------------------------------------------------------------------------
// The handler's steps in their order.

// Calls back whenever a browser window is mapped, that is shown on the
// screen's side of GTK.
class WindowsMapped {
 public:
  explicit WindowsMapped(std::function<void()> mapped)
      : mapped_(std::move(mapped)), type_(g_type_class_ref(GTK_TYPE_WINDOW)) {
    hook_ = g_signal_add_emission_hook(Signal(), 0, Hook, this, nullptr);
  }
  ~WindowsMapped() {
    g_signal_remove_emission_hook(Signal(), hook_);
    g_type_class_unref(type_);
  }
  WindowsMapped(const WindowsMapped&) = delete;
  WindowsMapped& operator=(const WindowsMapped&) = delete;

 private:
  static guint Signal() { return g_signal_lookup("map", GTK_TYPE_WIDGET); }
  static gboolean Hook(GSignalInvocationHint*, guint, const GValue* params, gpointer self) {
    if (dynamic_cast<BrowserWindow*>(toolkit::TopWindow::Of(GTK_WIDGET(g_value_get_object(&params[0])))))
      static_cast<WindowsMapped*>(self)->mapped_();
    return TRUE;
  }
  std::function<void()> mapped_;
  gpointer type_;
  gulong hook_;
};

// The new window is loaded, its start-up asking its own component for the
// home page; then that component is marked a top-level browser; then it is
// handed over in ppDisp, in place of what ppDisp held; then the window is
// shown. The asking component and Cancel are left alone.
TEST(NewWindowHandler, LoadsMarksHandsOverThenShows) {
  for (const bool cancel_given : {false, true}) {
    SCOPED_TRACE(cancel_given ? "Cancel true" : "Cancel false");
    testing::FakeFactory factory;
    BrowserWindow& first = BrowserWindow::Create(factory);
    first.Load();
    testing::FakeComponent& asking = *factory.made.at(0);
    asking.calls.clear();

    auto earlier = std::make_shared<engine::AutomationObject>();
    const std::weak_ptr<engine::AutomationObject> earlier_left = earlier;
    std::shared_ptr<engine::AutomationObject> ppDisp = std::move(earlier);
    bool cancel = cancel_given;

    // What the new window, its component and ppDisp are at each step.
    std::vector<std::string> steps;
    auto state = [&] {
      BrowserWindow* opened = nullptr;
      for (BrowserWindow* window : BrowserWindows())
        if (window != &first) opened = window;
      const testing::FakeComponent* made = factory.made.size() > 1 ? factory.made[1] : nullptr;
      std::string seen = !opened ? "no window" : opened->Loaded() ? "loaded" : "not loaded";
      seen += opened && opened->Visible() ? ", shown" : ", hidden";
      seen += made && made->register_as_browser ? ", top-level" : ", not top-level";
      if (!ppDisp) seen += ", ppDisp empty";
      else if (made && ppDisp == made->object) seen += ", ppDisp its object";
      else if (ppDisp == earlier_left.lock()) seen += ", ppDisp as before";
      else seen += ", ppDisp another object";
      seen += earlier_left.expired() ? ", earlier released" : ", earlier held";
      return seen;
    };
    factory.on_call = [&](const testing::FakeComponent& component, const std::string& call) {
      steps.push_back((&component == &asking ? "asking component: " : "its component: ") + call + ": " +
                      state());
    };
    WindowsMapped mapped([&] { steps.push_back("window mapped: " + state()); });

    first.WebBrowser1_NewWindow2(ppDisp, cancel);

    EXPECT_EQ(steps, (std::vector<std::string>{
                         "its component: GoHome: loaded, hidden, not top-level, ppDisp as before, earlier held",
                         "its component: RegisterAsBrowser true: loaded, hidden, not top-level, ppDisp as before, "
                         "earlier held",
                         "window mapped: loaded, shown, top-level, ppDisp its object, earlier released",
                     }));
    ASSERT_EQ(factory.made.size(), 2u);
    EXPECT_EQ(ppDisp, factory.made[1]->object);
    EXPECT_EQ(ppDisp.use_count(), 2) << "held by ppDisp and the component alone";
    EXPECT_EQ(cancel, cancel_given);
    EXPECT_EQ(asking.calls, std::vector<std::string>{});
    EXPECT_EQ(BrowserWindows().size(), 2u);

    factory.made[1]->on_call = nullptr;
    for (BrowserWindow* window : BrowserWindows())
      if (window != &first) gtk_widget_hide(window->widget());  // frees itself
    delete &first;  // never shown
    EXPECT_TRUE(RunUntil([] { return BrowserWindows().empty(); }));
  }
}

// The new window's start-up or its marking as a top-level browser fails:
// the handler ends at that step, the failure goes on to the error report
// (the engine raises the request from a call of WebKit's), and the window
// that was never shown goes with its component; the asking window stays as
// it was, and so does ppDisp, which the handler had not reached yet.
TEST(NewWindowHandler, FailureEndsItReachesTheErrorReportAndLeavesNoWindow) {
  const struct {
    const char* failing;
    std::vector<std::string> calls;  // of the new window's component
  } cases[] = {
      {"GoHome", {"GoHome"}},
      {"RegisterAsBrowser", {"GoHome", "RegisterAsBrowser true"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("failing ") + c.failing);
    testing::FakeFactory factory;
    BrowserWindow& first = BrowserWindow::Create(factory);
    first.Load();
    testing::FakeComponent& asking = *factory.made.at(0);
    asking.location_name = "第一页";
    first.UpdateCaption();
    asking.calls.clear();
    factory.failing = {c.failing};
    std::vector<std::string> calls;
    factory.on_call = [&](const testing::FakeComponent& component, const std::string& call) {
      if (&component != &asking) calls.push_back(call);
    };
    WindowsMapped mapped([] { ADD_FAILURE() << "a window was shown"; });
    testing::FailureRecorder failures;

    const auto earlier = std::make_shared<engine::AutomationObject>();
    std::shared_ptr<engine::AutomationObject> ppDisp = earlier;
    bool cancel = false;
    base::FromC([&] { asking.NewWindow2(ppDisp, cancel); });

    EXPECT_EQ(failures.texts, std::vector<std::string>{std::string(c.failing) + " failed"});
    EXPECT_EQ(calls, c.calls);
    ASSERT_EQ(factory.made.size(), 2u);
    EXPECT_EQ(testing::FakeComponent::live, 1) << "the new window's component stayed";
    EXPECT_EQ(BrowserWindows(), std::vector<BrowserWindow*>{&first});
    EXPECT_EQ(ppDisp, earlier);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(asking.calls, std::vector<std::string>{});
    EXPECT_EQ(first.Caption(), "第一页 - Tarvenna");
    delete &first;  // never shown
  }
}

// A link clicked with the middle button, or with Ctrl held, opens in one
// new window through the same request as a target="_blank" link, and the
// page clicked stays where it was.
struct LinkClick {
  const char* name;
  int button;
  const char* holding;
};

void PrintTo(const LinkClick& click, std::ostream* out) { *out << click.name; }

class OpenApart : public Windows, public ::testing::WithParamInterface<LinkClick> {
 protected:
  OpenApart() {
    server.Page("/plain1", Page("第一页", "<a href='/plain2' style='" + std::string(kCover) + "'>链接</a>"));
    server.Page("/plain2", Page("第二页", "<div style='" + std::string(kCover) + "'></div>"));
  }
};

TEST_P(OpenApart, OpensTheLinkInOneNewWindowAndLeavesThePageClicked) {
  ASSERT_TRUE(RunUntil([&] { return Shows(first, "首页 - Tarvenna") && testing::IsMaximized(first); }));
  first.WebBrowser1().Navigate(server.Url("/plain1"));
  ASSERT_TRUE(RunUntil([&] { return Shows(first, "第一页 - Tarvenna"); })) << first.Caption();
  int asked = 0;
  first.WebBrowser1().NewWindow2.Connect([&](std::shared_ptr<engine::AutomationObject>&, bool&) { ++asked; });

  testing::ClickAt(testing::OnScreen(first.WebBrowser1().Widget()), GetParam().button, GetParam().holding);
  ASSERT_TRUE(RunUntil([&] { return BrowserWindows().size() == 2; })) << "no window opened";
  BrowserWindow* second = BrowserWindows().front() == &first ? BrowserWindows().back() : BrowserWindows().front();
  ASSERT_TRUE(RunUntil([&] { return Shows(*second, "第二页 - Tarvenna") && testing::IsMaximized(*second); }))
      << second->Caption();
  EXPECT_TRUE(RunUntil([&] { return ShowsItsPage(*second); })) << ShowsItsPage(*second).message();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(BrowserWindows().size(), 2u);
  EXPECT_EQ(second->Combo1().Text(), server.Url("/plain2"));
  EXPECT_EQ(second->Combo1().ListCount(), 0);
  EXPECT_EQ(loads.Committed(testing::PageView(*second)), std::vector<std::string>{server.Url("/plain2")});
  EXPECT_EQ(Requested("/plain2"), 1);
  EXPECT_EQ(Requested("/home"), 1);
  // Nothing ties the new page to the one clicked.
  EXPECT_EQ(testing::Evaluate(testing::ViewOf(*second), "String(window.opener)"), "null");

  EXPECT_EQ(first.Caption(), "第一页 - Tarvenna");
  EXPECT_EQ(first.Combo1().Text(), server.Url("/plain1"));
  EXPECT_EQ(loads.Committed(testing::PageView(first)).back(), server.Url("/plain1"));
}

const LinkClick kLinkClicks[] = {{"MiddleButton", 2, ""}, {"CtrlClick", 1, "ctrl"}};

INSTANTIATE_TEST_SUITE_P(Clicks, OpenApart, ::testing::ValuesIn(kLinkClicks),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A page closing its window.

// Clicks the page of a window that opened where the pointer was, off the
// place of the click that opened it: the pointer moves into the window, as
// a hand does. A click with the pointer left where it was, over a window
// that has come under it, now and then reaches no window on this desktop.
void ClickAWindowThatCameUnderThePointer(BrowserWindow& window) {
  testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget(), 40, 40));
}

// A page that closes its window when clicked.
const std::string kClosingPage =
    Page("关闭我", "<div onclick='window.close()' style='" + std::string(kCover) + "'>关闭</div>");

// Counts WebKit's requests to close a view, which it makes only where a
// script may close its window.
class CloseRequests {
 public:
  CloseRequests() : type_(g_type_class_ref(WEBKIT_TYPE_WEB_VIEW)) {
    hook_ = g_signal_add_emission_hook(Signal(), 0, Hook, this, nullptr);
  }
  ~CloseRequests() {
    g_signal_remove_emission_hook(Signal(), hook_);
    g_type_class_unref(type_);
  }
  CloseRequests(const CloseRequests&) = delete;
  CloseRequests& operator=(const CloseRequests&) = delete;
  int count = 0;

 private:
  static guint Signal() { return g_signal_lookup("close", WEBKIT_TYPE_WEB_VIEW); }
  static gboolean Hook(GSignalInvocationHint*, guint, const GValue*, gpointer self) {
    ++static_cast<CloseRequests*>(self)->count;
    return TRUE;
  }
  gpointer type_;
  gulong hook_;
};

// A window a page opened, by a link or a script, closes as the user would
// close it when its page closes it: it goes, and the page that opened it
// sees it closed. The first window goes on.
class PageClosesItsWindow : public Windows, public ::testing::WithParamInterface<Kind> {};

TEST_P(PageClosesItsWindow, WhenThePageOpenedIt) {
  server.Page("/opener", Page("打开者", GetParam().opener("/closing")));
  server.Page("/closing", kClosingPage);
  ASSERT_TRUE(RunUntil([&] { return Shows(first, "首页 - Tarvenna"); }));
  first.WebBrowser1().Navigate(server.Url("/opener"));
  ASSERT_TRUE(RunUntil([&] { return Shows(first, "打开者 - Tarvenna"); })) << first.Caption();
  // The script keeps what window.open gave it, to ask whether it is closed.
  ASSERT_TRUE(testing::Evaluate(testing::ViewOf(first), R"((() => {
    const open = window.open;
    window.open = (...args) => (window.opened = open.apply(window, args));
    return 'ok';
  })())"));
  BrowserWindow* second = ClickOpensOneWindow(first);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(RunUntil([&] { return Shows(*second, "关闭我 - Tarvenna") && testing::IsMaximized(*second); }))
      << second->Caption();
  ASSERT_TRUE(RunUntil([&] { return ShowsItsPage(*second); })) << ShowsItsPage(*second).message();
  int freed = 0;
  testing::CountDestroyed(*second, &freed);

  ClickAWindowThatCameUnderThePointer(*second);
  EXPECT_TRUE(RunUntil([&] { return freed == 1; })) << "the window the page closed stayed";
  testing::Screenshot(std::string("closed-by-its-page-") + GetParam().name);
  EXPECT_EQ(BrowserWindows(), std::vector<BrowserWindow*>{&first});
  if (std::string(GetParam().name) == "ScriptFromAClick") {
    EXPECT_EQ(testing::Evaluate(testing::ViewOf(first), "String(window.opened.closed)"), "true");
  }
  first.WebBrowser1().Navigate(Url("/link", 4));
  EXPECT_TRUE(RunUntil([&] { return Shows(first, "第四页 - Tarvenna"); })) << first.Caption();
}

INSTANTIATE_TEST_SUITE_P(Kinds, PageClosesItsWindow, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// The page that opened a window closes it: the window goes, as the user
// would close it, and the opener goes on.
TEST_F(Windows, AnOpenerClosesTheWindowItOpened) {
  server.Page("/opener", Page("打开者", "<div onclick=\"window.opened = window.open('/link4')\" style='" +
                                             std::string(kCover) + "'>打开</div>"));
  ASSERT_TRUE(RunUntil([&] { return Shows(first, "首页 - Tarvenna"); }));
  first.WebBrowser1().Navigate(server.Url("/opener"));
  ASSERT_TRUE(RunUntil([&] { return Shows(first, "打开者 - Tarvenna"); })) << first.Caption();
  BrowserWindow* second = ClickOpensOneWindow(first);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(RunUntil([&] { return Shows(*second, "第四页 - Tarvenna"); })) << second->Caption();
  int freed = 0;
  testing::CountDestroyed(*second, &freed);

  ASSERT_TRUE(testing::Evaluate(testing::ViewOf(first), "window.opened.close()"));
  EXPECT_TRUE(RunUntil([&] { return freed == 1; })) << "the window its opener closed stayed";
  EXPECT_EQ(BrowserWindows(), std::vector<BrowserWindow*>{&first});
  EXPECT_EQ(testing::Evaluate(testing::ViewOf(first), "String(window.opened.closed)"), "true");
}

// The first window, and a window the user opened a link in, stay when
// their page closes them, though WebKit asks (their page is the only one
// they have shown); the user closes them. They go on as before.
TEST_F(Windows, TheFirstWindowStaysWhenItsPageClosesIt) {
  CloseRequests asked;
  server.Page("/home", kClosingPage);  // before the window's start-up loads it
  ASSERT_TRUE(RunUntil([&] { return Shows(first, "关闭我 - Tarvenna") && testing::IsMaximized(first); }))
      << first.Caption();
  ASSERT_TRUE(RunUntil([&] { return ShowsItsPage(first); })) << ShowsItsPage(first).message();
  testing::ClickAt(testing::OnScreen(first.WebBrowser1().Widget()));
  ASSERT_TRUE(RunUntil([&] { return asked.count == 1; })) << "WebKit never asked to close the page";
  EXPECT_TRUE(first.Visible());
  EXPECT_EQ(BrowserWindows(), std::vector<BrowserWindow*>{&first});
  first.WebBrowser1().Navigate(Url("/link", 4));
  EXPECT_TRUE(RunUntil([&] { return Shows(first, "第四页 - Tarvenna"); })) << first.Caption();
  EXPECT_TRUE(first.Visible());
}

TEST_F(Windows, AWindowTheUserOpenedALinkInStaysWhenItsPageClosesIt) {
  CloseRequests asked;
  server.Page("/plain", Page("链接", "<a href='/closing' style='" + std::string(kCover) + "'>链接</a>"));
  server.Page("/closing", kClosingPage);
  ASSERT_TRUE(RunUntil([&] { return Shows(first, "首页 - Tarvenna"); }));
  first.WebBrowser1().Navigate(server.Url("/plain"));
  ASSERT_TRUE(RunUntil([&] { return Shows(first, "链接 - Tarvenna"); })) << first.Caption();
  testing::ClickAt(testing::OnScreen(first.WebBrowser1().Widget()), 2);
  ASSERT_TRUE(RunUntil([&] { return BrowserWindows().size() == 2; })) << "no window opened";
  BrowserWindow* second = BrowserWindows().front() == &first ? BrowserWindows().back() : BrowserWindows().front();
  ASSERT_TRUE(RunUntil([&] { return Shows(*second, "关闭我 - Tarvenna") && testing::IsMaximized(*second); }))
      << second->Caption();
  ASSERT_TRUE(RunUntil([&] { return ShowsItsPage(*second); })) << ShowsItsPage(*second).message();

  ClickAWindowThatCameUnderThePointer(*second);
  ASSERT_TRUE(RunUntil([&] { return asked.count == 1; })) << "WebKit never asked to close the page";
  EXPECT_TRUE(second->Visible());
  EXPECT_EQ(BrowserWindows().size(), 2u);
  second->WebBrowser1().Navigate(Url("/link", 4));
  EXPECT_TRUE(RunUntil([&] { return Shows(*second, "第四页 - Tarvenna"); })) << second->Caption();
  EXPECT_TRUE(second->Visible());
}

// A click a page makes up, as from the middle button and with Ctrl held,
// follows the link in place like any script's click and opens no window.
TEST_F(Windows, AMadeUpMiddleClickOpensNoWindow) {
  server.TitledPage("/followed", "跟随");
  server.Page("/made-up", Page("假点击", R"(<a id=link href='/followed'>链接</a><script>
    document.getElementById('link').dispatchEvent(
        new MouseEvent('click', {button: 1, ctrlKey: true, bubbles: true, cancelable: true}));
  </script>)"));
  ASSERT_TRUE(RunUntil([&] { return Shows(first, "首页 - Tarvenna"); }));
  first.WebBrowser1().Navigate(server.Url("/made-up"));
  ASSERT_TRUE(RunUntil([&] { return Shows(first, "跟随 - Tarvenna"); })) << first.Caption();
  testing::RunFor(std::chrono::milliseconds(300));
  EXPECT_EQ(BrowserWindows().size(), 1u);
  EXPECT_EQ(Requested("/followed"), 1);
}

}  // namespace
}  // namespace tarvenna
