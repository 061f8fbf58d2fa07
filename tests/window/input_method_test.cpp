// Typing an address through a real pinyin input method (ibus with its
// libpinyin engine, or fcitx5 with its pinyin, which tools/with-input-method
// starts on the test's display), keys through the X server, pages from a
// local server on the real engine: a key the input method takes never
// reaches the address box, and one it hands back reaches it once.

#include <gtest/gtest.h>

#include <glib-object.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "base/signal.h"
#include "engine/webkit_engine.h"
#include "tests/support/address_box.h"
#include "tests/support/browsing.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "toolkit/keys.h"
#include "window/browser_window.h"

namespace tarvenna {
namespace {

using testing::ListOf;
using testing::RunUntil;
using Texts = std::vector<std::string>;

constexpr const char* kDownloaded = "下载完成";
constexpr const char* kChinese = "\xE4\xB8\xAD\xE6\x96\x87";  // 中文, the first candidate for "zhongwen"
constexpr const char* kChinesePath = "/%E4%B8%AD%E6%96%87";  // "/中文" as asked for, UTF-8 percent-encoded

// One window on the real engine, done with its home page, the user's
// hands in its address box; what the box reports of keys going down and
// what the input method composes in it are written down.
class InputMethod : public ::testing::Test {
 protected:
  InputMethod() : engine({server.Url("/home")}), window(window::BrowserWindow::Create(engine)) {
    server.TitledPage("/home", "首页");
    server.TitledPage("/", "根");
    server.TitledPage("/zhongwen", "拼音");
    // The server is told the path decoded.
    server.TitledPage(std::string("/") + kChinese, "中文页");
    g_object_weak_ref(G_OBJECT(window.widget()), [](gpointer gone, GObject*) { *static_cast<bool*>(gone) = true; },
                      &gone);
    window.Show();
  }
  ~InputMethod() override {
    g_signal_remove_emission_hook(g_signal_lookup("preedit-changed", GTK_TYPE_IM_CONTEXT), composer_watch);
    key_downs.Disconnect();
    if (preedit_watch) g_signal_handler_disconnect(Entry(), preedit_watch);
    gtk_widget_hide(window.widget());
    EXPECT_TRUE(RunUntil([&] { return gone; }));
  }

  void SetUp() override {
    // Which of GTK's input method contexts composes: the one for XIM, or
    // the input method's own module's.
    composer_watch = g_signal_add_emission_hook(
        g_signal_lookup("preedit-changed", GTK_TYPE_IM_CONTEXT), 0,
        +[](GSignalInvocationHint*, guint, const GValue* values, gpointer self) -> gboolean {
          GObject* context = G_OBJECT(g_value_get_object(&values[0]));
          if (!GTK_IS_IM_MULTICONTEXT(context))
            static_cast<InputMethod*>(self)->composer = G_OBJECT_TYPE_NAME(context);
          return TRUE;
        },
        this, nullptr);
    ASSERT_TRUE(Loaded("首页"));
    key_downs = window.Combo1().KeyDown.Connect([this](std::int16_t key, std::int16_t) { reported.push_back(key); });
    preedit_watch = g_signal_connect(Entry(), "preedit-changed",
                                     G_CALLBACK(+[](GtkEntry*, char* preedit, gpointer self) {
                                       auto& test = *static_cast<InputMethod*>(self);
                                       test.preedit = preedit ? preedit : "";
                                       test.preedits.push_back(test.preedit);
                                     }),
                                     this);
    testing::ClickIntoAddressBox(window);
    typed = server.HostPort("/");
    reported.clear();
    // Key by key, each once the one before is in the box: the input
    // method hands every one of them back, and over XIM a burst of them
    // can stall it.
    for (std::size_t length = 1; length <= typed.size(); ++length) {
      testing::TypeTextLive(typed.substr(length - 1, 1));
      ASSERT_TRUE(RunUntil([&] { return Text() == typed.substr(0, length); })) << "the box holds \"" << Text() << "\"";
    }
  }

  GtkEntry* Entry() { return GTK_ENTRY(window.Combo1().Entry()); }
  std::string Text() { return window.Combo1().Text(); }

  // The page has loaded and the caption names it.
  bool Loaded(const std::string& title) {
    const bool loaded = RunUntil(
        [&] { return window.Caption() == title + " - Tarvenna" && window.StatusBar1().Text() == kDownloaded; });
    EXPECT_TRUE(loaded) << "caption \"" << window.Caption() << "\", status \"" << window.StatusBar1().Text()
                        << "\", box \"" << Text() << "\"";
    return loaded;
  }

  // Types pinyin as a person does who watches the composition grow: each
  // key held until the input method has shown what it made of it. (Over
  // XIM, ibus stops showing the composition when keys come faster than it
  // answers them, though it keeps composing.) The composition then shows
  // the word (ibus) or its syllables (fcitx5).
  void Compose() {
    reported.clear();
    preedits.clear();
    for (char letter : std::string("zhongwen")) {
      const auto shown = preedits.size();
      ASSERT_TRUE(testing::PressKeyUntil(std::string(1, letter), [&] { return preedits.size() > shown; }))
          << "no composition after \"" << letter << "\": " << ::testing::PrintToString(preedits);
    }
    ASSERT_FALSE(preedit.empty()) << "no composition showed: " << ::testing::PrintToString(preedits);
    // GTK took the way to the input method that the setup names.
    const char* module = g_getenv("GTK_IM_MODULE");
    EXPECT_EQ(composer, module && g_str_equal(module, "ibus") ? "IBusIMContext" : "GtkIMContextXIM");
    testing::Screenshot(std::string("composing-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // Enter or Space while composing: the input method commits, leaving
  // text in the box. (Over XIM the composition it drew may linger a while
  // after the commit: ibus and fcitx5 put it away late now and then.)
  bool Committed(const std::string& key, const std::string& text) {
    testing::PressKeyLive(key);
    const bool done = RunUntil([&] { return Text() == text; });
    EXPECT_TRUE(done) << "the box holds \"" << Text() << "\" with \"" << preedit << "\" composed, after "
                      << ::testing::PrintToString(preedits);
    return done;
  }

  // Escape while composing, held until the input method has put the
  // composition away.
  bool Cancelled(const std::string& text) {
    const bool done = testing::PressKeyUntil("Escape", [&] { return preedit.empty() && Text() == text; });
    EXPECT_TRUE(done) << "the box holds \"" << Text() << "\" with \"" << preedit << "\" composed, after "
                      << ::testing::PrintToString(preedits);
    return done;
  }

  int Enters() const { return static_cast<int>(std::count(reported.begin(), reported.end(), toolkit::kKeyEnter)); }

  testing::HttpServer server;
  engine::WebKitEngine engine;
  window::BrowserWindow& window;
  bool gone = false;
  std::string typed;  // what the user typed before composing: the server's host and port, and "/"
  std::string preedit;
  Texts preedits;  // every composition shown, in turn
  std::vector<std::int16_t> reported;  // key codes, as the box reported them going down
  base::Connection key_downs;
  gulong preedit_watch = 0;
  gulong composer_watch = 0;
  std::string composer;  // the type of GTK's input method context that composed last
};

// Enter while composing gives the letters as typed to the box, and only
// that; the next Enter opens what the box then holds.
TEST_F(InputMethod, EnterWhileComposingOnlyCommits) {
  Compose();
  ASSERT_TRUE(Committed("Return", typed + "zhongwen"));
  EXPECT_EQ(reported, std::vector<std::int16_t>{}) << "keys the input method took reached the box";
  EXPECT_EQ(ListOf(window.Combo1()), Texts{});

  testing::PressKeyLive("Return");
  ASSERT_TRUE(Loaded("拼音"));
  EXPECT_EQ(server.Requests(), (Texts{"/home", "/zhongwen"}));
  EXPECT_EQ(ListOf(window.Combo1()), Texts{server.Url("/zhongwen")});
  EXPECT_EQ(Enters(), 1);
}

// Space takes the first candidate; Enter then opens the address with the
// Chinese in it, as UTF-8 sent percent-encoded, and remembers it as typed.
TEST_F(InputMethod, CandidateThenEnterOpensOnce) {
  Compose();
  ASSERT_TRUE(Committed("space", typed + kChinese));
  EXPECT_EQ(reported, std::vector<std::int16_t>{}) << "keys the input method took reached the box";

  testing::PressKeyLive("Return");
  ASSERT_TRUE(Loaded("中文页"));
  EXPECT_EQ(server.Requests(), (Texts{"/home", std::string("/") + kChinese}));
  EXPECT_EQ(webkit_web_view_get_uri(testing::ViewOf(window)), server.Url(kChinesePath)) << "the address asked for";
  EXPECT_EQ(ListOf(window.Combo1()), Texts{server.Url("/") + kChinese});
  EXPECT_EQ(Enters(), 1);
}

// Escape drops the composition and does nothing else: the Enter after it
// opens what was typed before composing, and nothing had been opened
// before that.
TEST_F(InputMethod, EscapeWhileComposingOnlyCancels) {
  Compose();
  ASSERT_TRUE(Cancelled(typed));
  EXPECT_EQ(reported, std::vector<std::int16_t>{}) << "keys the input method took reached the box";
  EXPECT_EQ(ListOf(window.Combo1()), Texts{});

  testing::PressKeyLive("Return");
  ASSERT_TRUE(Loaded("根"));
  EXPECT_EQ(server.Requests(), (Texts{"/home", "/"}));
  EXPECT_EQ(ListOf(window.Combo1()), Texts{server.Url("/")});
  EXPECT_EQ(Enters(), 1);
}

// With nothing composed, the input method hands every key back: each
// reaches the box once, and Enter opens the page once.
TEST_F(InputMethod, PlainEnterOpensOnce) {
  std::vector<std::int16_t> digits;
  for (char c : typed)
    if (c >= '0' && c <= '9') digits.push_back(c);
  std::vector<std::int16_t> typed_digits;
  std::copy_if(reported.begin(), reported.end(), std::back_inserter(typed_digits),
               [](std::int16_t key) { return key >= '0' && key <= '9'; });
  EXPECT_EQ(typed_digits, digits) << "the digits typed, as the box reported them going down";

  reported.clear();
  testing::PressKeyLive("Return");
  ASSERT_TRUE(Loaded("根"));
  EXPECT_EQ(server.Requests(), (Texts{"/home", "/"}));
  EXPECT_EQ(ListOf(window.Combo1()), Texts{server.Url("/")});
  EXPECT_EQ(Enters(), 1);
}

}  // namespace
}  // namespace tarvenna
