// What the browser component tells its window while pages load, on the
// real engine: the order of its events, the page's name and address, and
// what it refuses.

#include <gtest/gtest.h>

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/page/messages.h"
#include "engine/webkit_component.h"
#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/widgets.h"

namespace tarvenna {
namespace {

using namespace std::chrono_literals;
using testing::RunUntil;
using Events = std::vector<std::string>;

// One component in a window of its own, its events written down as they
// come: "begin", "progress 30/100", "title Some page", "complete".
class EngineEvents : public ::testing::Test {
 protected:
  // The home page is the test server's, or the program's own start page.
  explicit EngineEvents(bool bundled_home = false)
      : engine_(bundled_home ? engine::DefaultEngineSettings() : engine::EngineSettings{server_.Url("/home")}) {
    component_ = engine_.CreateComponent();
    engine::BrowserComponent& c = *component_;
    c.DownloadBegin.Connect([this] { events_.push_back("begin"); });
    c.DownloadComplete.Connect([this] {
      events_.push_back("complete");
      names_at_complete_.push_back(component_->LocationName());
    });
    c.ProgressChange.Connect([this](std::int32_t progress, std::int32_t max) {
      events_.push_back("progress " + std::to_string(progress) + "/" + std::to_string(max));
    });
    c.TitleChange.Connect([this](const std::string& text) {
      events_.push_back("title " + text);
      addresses_at_title_.push_back(component_->LocationURL());
    });
    gtk_container_add(GTK_CONTAINER(host_.get()), c.Widget().widget());
    gtk_widget_show_all(host_.get());
    server_.StalledPage("/stalled");
    // Its head, its title and enough text for WebKit to show, then no more.
    server_.StalledPage("/shown-stalled", "<!DOCTYPE html><html><head><title>Slow</title></head><body><p>" +
                                              std::string(4096, 'x') + "</p><p>Loading");
  }

  engine::BrowserComponent& Component() { return *component_; }

  // Starts a load and waits for its DownloadComplete; gives the events
  // from the start on, which may end a load still running before.
  Events Load(const std::function<void()>& start) {
    const std::size_t from = events_.size();
    start();
    EXPECT_TRUE(RunUntil([&] {
      auto begin = std::find(events_.begin() + from, events_.end(), "begin");
      return std::find(begin, events_.end(), "complete") != events_.end();
    })) << "no DownloadBegin and DownloadComplete";
    return Events(events_.begin() + from, events_.end());
  }
  Events Navigate(const std::string& path) {
    return Load([&] { Component().Navigate(server_.Url(path)); });
  }

  testing::HttpServer server_;
  engine::WebKitEngine engine_;
  testing::OwnedWindow host_{gtk_window_new(GTK_WINDOW_TOPLEVEL)};
  std::unique_ptr<engine::BrowserComponent> component_;
  Events events_;
  std::vector<std::string> names_at_complete_;
  std::vector<std::string> addresses_at_title_;
};

bool IsProgress(const std::string& event) { return event.rfind("progress ", 0) == 0; }

// The events without the progress reports.
Events Milestones(const Events& events) {
  Events out;
  std::copy_if(events.begin(), events.end(), std::back_inserter(out),
               [](const std::string& e) { return !IsProgress(e); });
  return out;
}

// Every progress report is in percent; the last before the page completes
// says 100.
void ExpectPercentProgress(const Events& events) {
  std::string last;
  for (const std::string& e : events) {
    if (e == "complete") break;
    if (!IsProgress(e)) continue;
    int progress = -2, max = -2;
    ASSERT_EQ(std::sscanf(e.c_str(), "progress %d/%d", &progress, &max), 2) << e;
    EXPECT_EQ(max, 100) << e;
    EXPECT_GE(progress, 0) << e;
    EXPECT_LE(progress, 100) << e;
    last = e;
  }
  EXPECT_EQ(last, "progress 100/100") << "the last progress before the download completed";
}

// The text of the last TitleChange before the download completed, or
// "(none)".
std::string LastTitle(const Events& events) {
  std::string title = "(none)";
  for (const std::string& e : events) {
    if (e == "complete") break;
    if (e.rfind("title ", 0) == 0) title = e.substr(6);
  }
  return title;
}

// One download: it begins first, completes last, and nothing else of it
// comes outside.
void ExpectOneDownload(const Events& events) {
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "begin");
  EXPECT_EQ(events.back(), "complete");
  EXPECT_EQ(std::count(events.begin(), events.end(), "begin"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "complete"), 1);
}

std::string Join(const Events& events) {
  std::string out;
  for (const std::string& e : events) out += (out.empty() ? "" : ", ") + e;
  return out;
}

// The window names itself at DownloadComplete, so each page's title must
// be told before it; WebKit itself tells it only after it says the load
// has finished.
TEST_F(EngineEvents, TitledPageTellsItsTitleBeforeItsDownloadCompletes) {
  constexpr int kLoads = 25;
  int misses = 0;
  for (int i = 0; i < kLoads; ++i) {
    const std::string title = "第 " + std::to_string(i) + " 页";
    server_.TitledPage("/p" + std::to_string(i), title);
    const Events events = Navigate("/p" + std::to_string(i));
    SCOPED_TRACE(Join(events));
    if (LastTitle(events) != title || names_at_complete_.back() != title) {
      ++misses;
      ADD_FAILURE() << "load " << i << " completed as " << names_at_complete_.back();
    }
    ExpectOneDownload(events);
    ExpectPercentProgress(events);
  }
  std::printf("title misses: %d of %d loads\n", misses, kLoads);
  RecordProperty("title_misses", misses);
  EXPECT_EQ(misses, 0);
}

// Not only a new address: every way to a page names it in time.
TEST_F(EngineEvents, EveryKindOfLoadTellsTheTitleBeforeComplete) {
  server_.TitledPage("/home", "Home");
  server_.TitledPage("/a", "Page A");
  server_.TitledPage("/b", "Page B");
  const struct {
    const char* name;
    std::function<void(engine::BrowserComponent&)> start;
    const char* title;
  } loads[] = {
      {"GoHome", [](engine::BrowserComponent& c) { c.GoHome(); }, "Home"},
      {"Navigate /a", [this](engine::BrowserComponent& c) { c.Navigate(server_.Url("/a")); }, "Page A"},
      {"Navigate /b", [this](engine::BrowserComponent& c) { c.Navigate(server_.Url("/b")); }, "Page B"},
      {"GoBack", [](engine::BrowserComponent& c) { c.GoBack(); }, "Page A"},
      {"GoForward", [](engine::BrowserComponent& c) { c.GoForward(); }, "Page B"},
      {"Refresh", [](engine::BrowserComponent& c) { c.Refresh(); }, "Page B"},
      {"Navigate without scheme", [this](engine::BrowserComponent& c) { c.Navigate(server_.HostPort("/a")); },
       "Page A"},
  };
  for (const auto& load : loads) {
    SCOPED_TRACE(load.name);
    const Events events = Load([&] { load.start(Component()); });
    SCOPED_TRACE(Join(events));
    ExpectOneDownload(events);
    EXPECT_EQ(LastTitle(events), load.title);
    EXPECT_EQ(names_at_complete_.back(), load.title);
  }
}

// A page that renames itself while it loads is named by its last title,
// however WebKit spreads the changes around the end of the load.
TEST_F(EngineEvents, PageRenamedWhileLoadingCompletesWithItsLastTitle) {
  const struct {
    const char* path;
    const char* html;
    const char* title;
  } cases[] = {
      {"/script", "<!DOCTYPE html><title>甲</title><script>document.title = '乙';</script><p>x", "乙"},
      {"/onload", "<!DOCTYPE html><title>甲</title><body onload=\"document.title = '丙'\"><p>x", "丙"},
      {"/many",
       "<!DOCTYPE html><title>0</title><script>for (let i = 1; i <= 20; ++i) document.title = 'n' + i;"
       "</script><p>x",
       "n20"},
      {"/late-element", "<!DOCTYPE html><p>x</p><script>document.head.innerHTML = '<title>丁</title>';</script>", "丁"},
  };
  for (const auto& c : cases) server_.Page(c.path, c.html);
  for (int round = 0; round < 5; ++round) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.path);
      const Events events = Navigate(c.path);
      SCOPED_TRACE(Join(events));
      ExpectOneDownload(events);
      EXPECT_EQ(LastTitle(events), c.title);
      EXPECT_EQ(names_at_complete_.back(), c.title);
    }
  }
}

// The window follows each page's address through TitleChange, so a page
// without a title gets one too, even where WebKit sees no change.
TEST_F(EngineEvents, PageWithoutTitleStillGetsOneTitleChange) {
  server_.Page("/plain1", "<!DOCTYPE html><p>one</p>");
  server_.Page("/plain2", "<!DOCTYPE html><p>two</p>");
  server_.Page("/plain3", "<!DOCTYPE html><p>three</p>");
  server_.TitledPage("/titled", "有标题");
  server_.TitledPage("/titled-again", "有标题");
  const struct {
    const char* before;
    const char* page;
    const char* title;  // what the page's TitleChange says
  } cases[] = {
      {"/plain1", "/plain2", ""},
      {"/titled", "/plain3", ""},
      {"/plain1", "/titled", "有标题"},
      {"/titled", "/titled-again", "有标题"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " then " + c.page);
    Navigate(c.before);
    const Events events = Navigate(c.page);
    SCOPED_TRACE(Join(events));
    ExpectOneDownload(events);
    EXPECT_EQ(LastTitle(events), c.title);
    const std::string name = *c.title ? std::string(c.title) : server_.Url(c.page);
    EXPECT_EQ(names_at_complete_.back(), name);
  }
}

// A page that changes its address with no load (a script's pushState or
// replaceState, a place in the page, Back and Forward between such places)
// tells it as a TitleChange, and as nothing else: no download begins.
TEST_F(EngineEvents, AnAddressChangedWithoutALoadIsToldAsATitleChangeAlone) {
  server_.TitledPage("/doc", "文档");
  Navigate("/doc");
  auto* view = dynamic_cast<engine::WebKitComponent&>(Component()).View();
  auto run = [view](const char* script) {
    webkit_web_view_evaluate_javascript(view, script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  };
  const struct {
    const char* name;
    std::function<void()> move;
    const char* at;
  } moves[] = {
      {"pushState", [&] { run("history.pushState(null, '', '/pushed?a=1')"); }, "/pushed?a=1"},
      {"replaceState", [&] { run("history.replaceState(null, '', '/replaced')"); }, "/replaced"},
      {"a place in the page", [&] { run("location.hash = 'part'"); }, "/replaced#part"},
      {"GoBack", [&] { Component().GoBack(); }, "/replaced"},
      {"GoForward", [&] { Component().GoForward(); }, "/replaced#part"},
      {"GoBack again", [&] { Component().GoBack(); }, "/replaced"},
      {"Navigate to a place in the page", [&] { Component().Navigate(server_.Url("/replaced#end")); },
       "/replaced#end"},
  };
  for (const auto& move : moves) {
    SCOPED_TRACE(move.name);
    events_.clear();
    addresses_at_title_.clear();
    move.move();
    ASSERT_TRUE(RunUntil([&] { return !events_.empty(); })) << "nothing was told";
    // The page itself is there: the next move starts from it.
    EXPECT_TRUE(RunUntil([&] { return testing::Evaluate(view, "location.href") == server_.Url(move.at); }));
    EXPECT_EQ(events_, (Events{"title 文档"})) << Join(events_);
    EXPECT_EQ(addresses_at_title_, (Events{server_.Url(move.at)}));
    EXPECT_EQ(Component().LocationURL(), server_.Url(move.at));
  }
  // None of them added a download: the next load is told as ever.
  const Events events = Navigate("/doc");
  ExpectOneDownload(events);
  EXPECT_EQ(LastTitle(events), "文档");
}

// A page that moves on while it is still loading, after it was named: its
// download completes with the address it has moved to.
TEST_F(EngineEvents, APageThatMovesWhileLoadingCompletesAtItsNewAddress) {
  // The page names itself, moves on, and waits for a picture that the
  // server holds back until the move has been told.
  server_.Page("/moving", "<!DOCTYPE html><title>甲</title><script>document.title = '乙';"
                          "setTimeout(() => history.pushState(null, '', '/moved-on'), 0);</script>"
                          "<img src='/held.png'>");
  // The server outlives this body: what it holds is kept apart.
  auto holding = std::make_shared<SoupServerMessage*>(nullptr);
  server_.Handle("/held.png", [holding](SoupServerMessage* message) {
    *holding = SOUP_SERVER_MESSAGE(g_object_ref(message));
    soup_server_message_pause(message);
  });
  SoupServerMessage*& held = *holding;
  Component().Navigate(server_.Url("/moving"));
  ASSERT_TRUE(RunUntil([&] { return held && Component().LocationURL() == server_.Url("/moved-on"); }))
      << Component().LocationURL() << "; " << Join(events_);
  soup_server_message_set_status(held, SOUP_STATUS_NOT_FOUND, nullptr);
  soup_server_message_unpause(held);
  g_object_unref(held);
  ASSERT_TRUE(RunUntil([&] { return std::count(events_.begin(), events_.end(), "complete") == 1; })) << Join(events_);
  SCOPED_TRACE(Join(events_));
  ExpectOneDownload(events_);
  EXPECT_EQ(LastTitle(events_), "乙");
  EXPECT_EQ(addresses_at_title_.back(), server_.Url("/moved-on"));
}

// Pages that never finish: one that the server holds back before WebKit
// can show anything, one that shows its head and title and then stalls.
struct Stalled {
  const char* name;
  const char* path;
  const char* shown;  // the event that tells the page is loading far enough
};
const Stalled kStalled[] = {
    {"before it shows", "/stalled", "begin"},
    {"after it shows", "/shown-stalled", "title Slow"},
};

// Only the begins and completes, in their order.
Events Downloads(const Events& events) {
  Events out;
  std::copy_if(events.begin(), events.end(), std::back_inserter(out),
               [](const std::string& e) { return e == "begin" || e == "complete"; });
  return out;
}

// WebKit ends a load that a newer one interrupts before the newer begins;
// the window's status line depends on complete coming first.
TEST_F(EngineEvents, InterruptedLoadCompletesBeforeTheNextBegins) {
  server_.TitledPage("/next", "Next");
  for (const Stalled& stalled : kStalled) {
    SCOPED_TRACE(stalled.name);
    events_.clear();
    Component().Navigate(server_.Url(stalled.path));
    ASSERT_TRUE(RunUntil([&] { return std::count(events_.begin(), events_.end(), stalled.shown) > 0; }))
        << Join(events_);
    ASSERT_EQ(std::count(events_.begin(), events_.end(), "complete"), 0) << Join(events_);
    Navigate("/next");
    SCOPED_TRACE(Join(events_));
    EXPECT_EQ(Downloads(events_), (Events{"begin", "complete", "begin", "complete"}));
    EXPECT_EQ(LastTitle(Events(std::find(events_.begin() + 1, events_.end(), "begin"), events_.end())), "Next");
    EXPECT_EQ(names_at_complete_.back(), "Next");
  }
}

// A new load asked for right as a page finishes, while that page's
// complete is still held back for its title.
TEST_F(EngineEvents, LoadStartedAsAPageFinishesKeepsTheOrder) {
  server_.TitledPage("/first", "First");
  server_.TitledPage("/second", "Second");
  struct Chain {
    engine::BrowserComponent* component;
    std::string next;
    bool done = false;
  } chain{&Component(), server_.Url("/second")};
  auto* view = dynamic_cast<engine::WebKitComponent&>(Component()).View();
  const gulong handler = g_signal_connect_after(
      view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        auto* chain = static_cast<Chain*>(data);
        if (event != WEBKIT_LOAD_FINISHED || chain->done) return;
        chain->done = true;
        chain->component->Navigate(chain->next);
      }),
      &chain);
  Component().Navigate(server_.Url("/first"));
  EXPECT_TRUE(RunUntil([&] { return std::count(events_.begin(), events_.end(), "complete") == 2; }))
      << Join(events_);
  g_signal_handler_disconnect(view, handler);
  const Events milestones = Milestones(events_);
  ASSERT_GE(milestones.size(), 4u) << Join(events_);
  // The first page may end without its name: the user left it at once.
  EXPECT_EQ(milestones.front(), "begin");
  EXPECT_EQ(Downloads(milestones), (Events{"begin", "complete", "begin", "complete"})) << Join(events_);
  EXPECT_EQ(milestones[milestones.size() - 2], "title Second") << Join(events_);
  EXPECT_EQ(names_at_complete_.back(), "Second");
}

TEST_F(EngineEvents, StopOnAStalledPageCompletesIt) {
  for (const Stalled& stalled : kStalled) {
    SCOPED_TRACE(stalled.name);
    events_.clear();
    Component().Navigate(server_.Url(stalled.path));
    ASSERT_TRUE(RunUntil([&] { return std::count(events_.begin(), events_.end(), stalled.shown) > 0; }))
        << Join(events_);
    Component().Stop();
    EXPECT_TRUE(RunUntil([&] { return std::count(events_.begin(), events_.end(), "complete") > 0; }));
    EXPECT_EQ(Downloads(events_), (Events{"begin", "complete"})) << Join(events_);
    // Nothing more comes of the stopped page.
    testing::RunFor(300ms);
    EXPECT_EQ(Downloads(events_), (Events{"begin", "complete"})) << Join(events_);
    EXPECT_EQ(events_.back(), "complete") << Join(events_);
  }
  EXPECT_EQ(names_at_complete_.back(), "Slow");
}

TEST_F(EngineEvents, PageNameIsItsTitleOrElseItsAddress) {
  EXPECT_EQ(Component().LocationName(), "");
  EXPECT_EQ(Component().LocationURL(), "");
  server_.TitledPage("/titled", "标题 Title");
  server_.Page("/plain", "<!DOCTYPE html><p>plain</p>");
  const struct {
    const char* path;
    const char* name;  // null: the address
  } pages[] = {{"/titled", "标题 Title"}, {"/plain", nullptr}};
  for (const auto& page : pages) {
    SCOPED_TRACE(page.path);
    Navigate(page.path);
    EXPECT_EQ(Component().LocationURL(), server_.Url(page.path));
    EXPECT_EQ(Component().LocationName(), page.name ? page.name : server_.Url(page.path));
  }
}

TEST_F(EngineEvents, BackAndForwardWithNowhereToGoFail) {
  auto expect_refused = [&](const char* when, bool back, bool forward) {
    SCOPED_TRACE(when);
    if (back) {
      try {
        Component().GoBack();
        ADD_FAILURE() << "GoBack did not fail";
      } catch (const engine::ComponentError& e) {
        EXPECT_STREQ(e.what(), engine::messages::kNoPageBack);
      }
    }
    if (forward) {
      try {
        Component().GoForward();
        ADD_FAILURE() << "GoForward did not fail";
      } catch (const engine::ComponentError& e) {
        EXPECT_STREQ(e.what(), engine::messages::kNoPageForward);
      }
    }
  };
  server_.TitledPage("/a", "A");
  server_.TitledPage("/b", "B");
  expect_refused("before any page", true, true);
  Navigate("/a");
  expect_refused("on the first page", true, true);
  Navigate("/b");
  expect_refused("on the newest page", false, true);
  Load([&] { Component().GoBack(); });
  EXPECT_EQ(Component().LocationName(), "A");
  expect_refused("back on the first page", true, false);
  Load([&] { Component().GoForward(); });
  EXPECT_EQ(Component().LocationName(), "B");
  // A refused request starts nothing.
  const std::size_t before = events_.size();
  expect_refused("forward again", false, true);
  testing::RunFor(200ms);
  EXPECT_EQ(events_.size(), before) << Join(events_);
}

// A page that cannot be opened completes, and the error page that takes
// its place comes as a page of its own: it begins, is named before it
// completes, and stands under the address that failed. Also where WebKit
// first puts an empty page in place of an address it will not go to.
TEST_F(EngineEvents, AFailedPageIsFollowedByItsErrorPageLikeAnyPage) {
  const int nobody = [] {
    testing::HttpServer gone;
    return gone.Port();
  }();
  for (const std::string& address :
       {"http://127.0.0.1:" + std::to_string(nobody) + "/", std::string("http://127.0.0.1:25/")}) {
    SCOPED_TRACE(address);
    events_.clear();
    Component().Navigate(address);
    EXPECT_TRUE(RunUntil([&] { return std::count(events_.begin(), events_.end(), "complete") == 2; }))
        << Join(events_);
    testing::RunFor(300ms);  // and nothing more comes
    SCOPED_TRACE(Join(events_));
    EXPECT_EQ(Downloads(events_), (Events{"begin", "complete", "begin", "complete"}));
    const Events error_page(std::find(events_.begin() + 1, events_.end(), "begin"), events_.end());
    EXPECT_EQ(LastTitle(error_page), engine::messages::kErrorPageTitle);
    ExpectPercentProgress(error_page);
    EXPECT_EQ(names_at_complete_.back(), engine::messages::kErrorPageTitle);
    EXPECT_EQ(Component().LocationURL(), address);
  }
}

// The program's own start page, from inside the program.
class BundledHome : public EngineEvents {
 protected:
  BundledHome() : EngineEvents(true) {}
};

TEST_F(BundledHome, LoadsAndIsNamed) {
  const Events events = Load([&] { Component().GoHome(); });
  EXPECT_EQ(Milestones(events), (Events{"begin", "title Tarvenna 主页", "complete"})) << Join(events);
  ExpectPercentProgress(events);
  EXPECT_EQ(Component().LocationName(), "Tarvenna 主页");
  EXPECT_EQ(Component().LocationURL(), "tarvenna://home/");
}

}  // namespace
}  // namespace tarvenna
