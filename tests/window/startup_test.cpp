// A browser window from its making to its closing: what it is right after
// start-up, when it loads, how it names itself, what a failing start-up
// does, and that closing it frees it and its page.

#include <gtest/gtest.h>

#include <glib-object.h>

#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "base/failure.h"
#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/failure_recorder.h"
#include "tests/support/fake_component.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/widgets.h"
#include "window/browser_window.h"

// Last: the X headers define names that GTK's own use.
#include <gdk/gdkx.h>

namespace tarvenna {
namespace {

using testing::FailureRecorder;
using testing::FakeComponent;
using testing::FakeFactory;
using testing::RunUntil;
using window::BrowserWindow;

using Calls = std::vector<std::string>;

// Tells when a GObject is finalised, not merely disposed.
class Finalised {
 public:
  explicit Finalised(gpointer object) : object_(G_OBJECT(object)) { g_object_weak_ref(object_, Notify, this); }
  ~Finalised() {
    if (!gone_) g_object_weak_unref(object_, Notify, this);
  }
  Finalised(const Finalised&) = delete;
  Finalised& operator=(const Finalised&) = delete;
  bool operator()() const { return gone_; }

 private:
  static void Notify(gpointer self, GObject*) { static_cast<Finalised*>(self)->gone_ = true; }
  GObject* object_;
  bool gone_ = false;
};

// Counts the C++ window's destruction, by its GTK window, which the C++
// window destroys as it goes.
struct Destroyed {
  explicit Destroyed(BrowserWindow& window) { testing::CountDestroyed(window, &count); }
  int count = 0;
};

// The surface's children, in the order it draws them.
std::vector<GtkWidget*> Children(toolkit::Surface& surface) {
  std::vector<GtkWidget*> children;
  GList* listed = gtk_container_get_children(GTK_CONTAINER(surface.widget()));
  for (GList* child = listed; child; child = child->next) children.push_back(GTK_WIDGET(child->data));
  g_list_free(listed);
  return children;
}

// A window that the test loaded but never showed: nothing else frees it.
void Discard(BrowserWindow& window) { delete &window; }

// The steps a user meets on a fresh window, whichever way it was loaded.
void ExpectFreshlyLoaded(BrowserWindow& window, FakeComponent& component) {
  EXPECT_TRUE(window.Loaded());
  EXPECT_EQ(window.Caption(), "Tarvenna");
  EXPECT_EQ(window.Combo1().Text(), "");
  EXPECT_EQ(window.Combo1().ListCount(), 0);
  EXPECT_TRUE(window.StatusBar1().SingleText());
  EXPECT_EQ(window.StatusBar1().Text(), "");
  EXPECT_EQ(window.ProgressBar1().Min(), 0.0f);
  EXPECT_EQ(window.ProgressBar1().Max(), 100.0f);
  EXPECT_EQ(window.ProgressBar1().Value(), 0.0f);
  EXPECT_EQ(window.ProgressBar1().Fraction(), 0.0);
  // Raised over everything else: the last child drawn.
  const std::vector<GtkWidget*> stack = Children(window.Form());
  ASSERT_FALSE(stack.empty());
  EXPECT_EQ(stack.back(), window.ProgressBar1().widget()) << "the progress bar is not on top";
  EXPECT_EQ(component.calls, Calls{"GoHome"}) << "the component was asked for more than its home page";
}

TEST(WindowStartup, ShownWindowIsMaximisedAndFreshlyLoaded) {
  FakeFactory factory;
  BrowserWindow& window = BrowserWindow::Create(factory);
  window.Show();
  ASSERT_EQ(factory.made.size(), 1u);
  ExpectFreshlyLoaded(window, *factory.made[0]);
  EXPECT_TRUE(window.Visible());
  EXPECT_TRUE(RunUntil([&] {
    GdkWindow* gdk = testing::GdkWindowOf(window);
    return gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_MAXIMIZED) && gdk_window_get_width(gdk) == 1024;
  })) << "not maximised";
  EXPECT_EQ(window.Caption(), "Tarvenna");
  EXPECT_EQ(factory.made[0]->calls, Calls{"GoHome"});
  EXPECT_EQ(factory.made.size(), 1u);

  Destroyed destroyed(window);
  window.Close();
  EXPECT_TRUE(RunUntil([&] { return destroyed.count == 1; }));
}

// A window exists without controls or component until something reaches
// one of them; the new window of a page relies on that.
TEST(WindowStartup, ReachingAnyControlLoadsTheWindowOnce) {
  const struct {
    const char* name;
    std::function<void(BrowserWindow&)> reach;
  } ways[] = {
      {"Load", [](BrowserWindow& w) { w.Load(); }},
      {"Command1", [](BrowserWindow& w) { w.Command1(); }},
      {"Command2", [](BrowserWindow& w) { w.Command2(); }},
      {"Command3", [](BrowserWindow& w) { w.Command3(); }},
      {"Command4", [](BrowserWindow& w) { w.Command4(); }},
      {"Command5", [](BrowserWindow& w) { w.Command5(); }},
      {"Combo1", [](BrowserWindow& w) { w.Combo1(); }},
      {"Command6", [](BrowserWindow& w) { w.Command6(); }},
      {"WebBrowser1", [](BrowserWindow& w) { w.WebBrowser1(); }},
      {"StatusBar1", [](BrowserWindow& w) { w.StatusBar1(); }},
      {"ProgressBar1", [](BrowserWindow& w) { w.ProgressBar1(); }},
      {"Form", [](BrowserWindow& w) { w.Form(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    FakeFactory factory;
    BrowserWindow& window = BrowserWindow::Create(factory);
    EXPECT_FALSE(window.Loaded());
    EXPECT_TRUE(factory.made.empty()) << "a component before the window was loaded";
    way.reach(window);
    ASSERT_EQ(factory.made.size(), 1u);
    ExpectFreshlyLoaded(window, *factory.made[0]);
    EXPECT_FALSE(window.Visible()) << "loading showed the window";
    // Reaching it again loads nothing more.
    way.reach(window);
    window.Load();
    EXPECT_EQ(factory.made.size(), 1u);
    EXPECT_EQ(factory.made[0]->calls, Calls{"GoHome"});
    Discard(window);
  }
}

// Form_Load's steps run in order: each of the first three has happened
// when the fourth fails, and the failure goes on to its caller.
TEST(WindowStartup, FormLoadRunsItsStepsInOrderUpToAFailure) {
  FakeFactory factory;
  BrowserWindow& window = BrowserWindow::Create(factory);
  window.Load();
  FakeComponent& component = *factory.made[0];
  window.Combo1().SetText("http://127.0.0.1/typed");
  window.StatusBar1().SetSingleText(false);
  window.Form().BringToFront(window.WebBrowser1().Widget());
  component.calls.clear();
  component.failing = {"GoHome"};

  EXPECT_THROW(window.Form_Load(), engine::ComponentError);
  EXPECT_EQ(window.Combo1().Text(), "");
  EXPECT_TRUE(window.StatusBar1().SingleText());
  EXPECT_EQ(Children(window.Form()).back(), window.ProgressBar1().widget());
  EXPECT_EQ(component.calls, Calls{"GoHome"});
  Discard(window);
}

// The first window is shown from start-up's event handler: a failing home
// page must reach the error report from there, and the window stays hidden.
TEST(WindowStartup, FailingHomePageReachesTheErrorReportAndTheWindowIsNotShown) {
  FakeFactory factory;
  factory.failing = {"GoHome"};
  FailureRecorder recorder;
  BrowserWindow& window = BrowserWindow::Create(factory);
  base::FromC([&] { window.Show(); });
  EXPECT_EQ(recorder.texts, std::vector<std::string>{"GoHome failed"});
  EXPECT_FALSE(window.Visible());
  EXPECT_FALSE(gtk_widget_get_mapped(window.widget()));
  Discard(window);
}

TEST(WindowStartup, CaptionIsThePageNameAndTheSuffix) {
  const struct {
    const char* location_name;
    const char* caption;
  } cases[] = {
      {"", " - Tarvenna"},
      {"示例页面", "示例页面 - Tarvenna"},
      {"  spaced  ", "  spaced   - Tarvenna"},
      {"Page - Tarvenna", "Page - Tarvenna - Tarvenna"},
      {"http://127.0.0.1:8080/a?b=c", "http://127.0.0.1:8080/a?b=c - Tarvenna"},
  };
  FakeFactory factory;
  BrowserWindow& window = BrowserWindow::Create(factory);
  FakeComponent& component = *(window.Load(), factory.made[0]);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location_name);
    component.location_name = c.location_name;
    component.calls.clear();
    window.UpdateCaption();
    EXPECT_EQ(window.Caption(), c.caption);
    // Again: the name is read anew and the suffix does not pile up.
    window.UpdateCaption();
    EXPECT_EQ(window.Caption(), c.caption);
    EXPECT_EQ(component.calls, (Calls{"LocationName", "LocationName"}));
  }
  component.location_name = "Next";
  window.UpdateCaption();
  EXPECT_EQ(window.Caption(), "Next - Tarvenna");
  Discard(window);
}

TEST(WindowStartup, FailingPageNameLeavesTheCaptionAndPassesTheFailureOn) {
  FakeFactory factory;
  BrowserWindow& window = BrowserWindow::Create(factory);
  FakeComponent& component = *(window.Load(), factory.made[0]);
  component.location_name = "Before";
  window.UpdateCaption();
  component.failing = {"LocationName"};
  component.location_name = "After";
  EXPECT_THROW(window.UpdateCaption(), engine::ComponentError);
  EXPECT_EQ(window.Caption(), "Before - Tarvenna");
  Discard(window);
}

// Whichever way a user closes a window, it goes, once, with its component
// and everything it made; no handler of ours runs at closing.
TEST(WindowStartup, ClosingFreesTheWindowAndItsComponentOnce) {
  const struct {
    const char* name;
    std::function<void(BrowserWindow&)> close;
  } ways[] = {
      {"close button (window manager)",
       [](BrowserWindow& w) {
         const std::string command = "wmctrl -i -c " + std::to_string(gdk_x11_window_get_xid(testing::GdkWindowOf(w)));
         gint status = 0;
         ASSERT_TRUE(g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, nullptr));
         ASSERT_TRUE(g_spawn_check_wait_status(status, nullptr)) << command;
       }},
      {"Close()", [](BrowserWindow& w) { w.Close(); }},
      {"gtk_widget_hide()", [](BrowserWindow& w) { gtk_widget_hide(w.widget()); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    const int live_before = FakeComponent::live;
    FakeFactory factory;
    BrowserWindow& window = BrowserWindow::Create(factory);
    window.Show();
    // Given the keyboard by the window manager: it manages the window now.
    ASSERT_TRUE(RunUntil([&] { return testing::IsActive(window); }));
    EXPECT_EQ(FakeComponent::live, live_before + 1);
    Destroyed destroyed(window);
    Finalised window_object(window.widget());
    Finalised page_object(factory.made[0]->area.widget());
    Finalised address_box(window.Combo1().widget());
    way.close(window);
    EXPECT_TRUE(RunUntil([&] { return destroyed.count > 0 && window_object() && page_object() && address_box(); }))
        << "window " << destroyed.count << ", its window object " << window_object() << ", page "
        << page_object() << ", address box " << address_box();
    EXPECT_EQ(FakeComponent::live, live_before);
    // And nothing goes a second time afterwards.
    testing::RunFor(std::chrono::milliseconds(200));
    EXPECT_EQ(destroyed.count, 1);
  }
}

// The same on the real engine: the page's view goes with its window.
TEST(WindowStartup, ClosingFreesTheRealPage) {
  testing::HttpServer server;
  server.TitledPage("/home", "你好");
  engine::WebKitEngine engine({server.Url("/home")});
  BrowserWindow& window = BrowserWindow::Create(engine);
  window.Show();
  // The caption after a real page load is its title and the suffix.
  EXPECT_TRUE(RunUntil([&] { return window.Caption() == "你好 - Tarvenna"; })) << window.Caption();
  Destroyed destroyed(window);
  Finalised view(testing::ViewOf(window));
  window.Close();
  EXPECT_TRUE(RunUntil([&] { return destroyed.count == 1 && view(); }))
      << "window " << destroyed.count << ", view " << view();
}

}  // namespace
}  // namespace tarvenna
