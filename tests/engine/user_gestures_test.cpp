// What a page may do only in answer to the user's own click or key: open
// the print dialog, ask where to save a file beyond its one question of
// its own, open a window. A click counts, and so does a key that is
// neither a modifier alone nor a held key's repeat; for five seconds, and
// for one of these things. Real clicks and keys on real pages; the
// engine's clock is the test's, which makes a click old without waiting.

#include <gtest/gtest.h>

#include <glib.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>

#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/downloads.h"
#include "tests/support/file_chooser.h"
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

constexpr std::int64_t kSecond = G_USEC_PER_SEC;

// What the page does with a gesture.
enum class Purpose { kPrint, kSave, kWindow };

const char* NameOf(Purpose purpose) {
  switch (purpose) {
    case Purpose::kPrint: return "Print";
    case Purpose::kSave: return "SaveQuestion";
    case Purpose::kWindow: return "Window";
  }
  return "";
}

// The script that does it, once.
std::string ActionOf(Purpose purpose) {
  switch (purpose) {
    case Purpose::kPrint: return "print();";
    case Purpose::kSave:
      return "const frame = document.createElement('iframe'); frame.src = '/file?' + acts;"
             " document.body.appendChild(frame);";
    case Purpose::kWindow: return "window.open('/opened');";
  }
  return "";
}

// A page covered whole by a box, that tells in its title each click and
// key it gets ("click 1", "keydown 2") until it has acted, and acts on the
// one named by actOn; or on act() from the test, for a gesture made old
// first.
std::string GesturePage(Purpose purpose) {
  std::string page = testing::Page("准备", "<div style='" + std::string(testing::kCover) + "'>页面</div>") +
                     "<script>const counts = {}; let acts = 0; window.actOn = '';"
                     "function act() { " + ActionOf(purpose) + " document.title = '做了' + (++acts); }"
                     "for (const type of ['click', 'keydown']) addEventListener(type, () => {"
                     "  const n = counts[type] = (counts[type] || 0) + 1;"
                     "  if (actOn === type + ' ' + n) act(); else if (!acts) document.title = type + ' ' + n; });";
  // The one question the page may ask by itself, asked at once.
  if (purpose == Purpose::kSave)
    page += "const first = document.createElement('iframe'); first.src = '/file?own'; document.body.appendChild(first);";
  return page + "</script>";
}

class GesturePages : public ::testing::Test {
 protected:
  GesturePages() {
    // Only GTK's printer to a file: the test machine has no system bus,
    // which the printers of the print service are found over.
    g_object_set(gtk_settings_get_default(), "gtk-print-backends", "file", nullptr);
    server.TitledPage("/home", "首页");
    server.TitledPage("/opened", "弹出");
    server.Handle("/file", [](SoupServerMessage* message) {
      static constexpr char kPayload[] = "PK\x03\x04 not a page";
      soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
      soup_message_headers_append(soup_server_message_get_response_headers(message), "Content-Disposition",
                                  "attachment; filename=\"report.zip\"");
      soup_server_message_set_response(message, "application/zip", SOUP_MEMORY_COPY, kPayload, sizeof kPayload - 1);
    });
    // Each download the engine refuses to ask about ends as cancelled.
    testing::CountCancelledDownloads(engine.Context(), &refused_downloads);
  }
  ~GesturePages() override { g_signal_handlers_disconnect_by_data(engine.Context(), &refused_downloads); }
  void TearDown() override { EXPECT_TRUE(testing::CloseAll()); }

  // The window shows the page, ready for the user's hand: its own question
  // answered, the window active and the page holding the keyboard. The
  // focus is put there without a click, which would be a gesture.
  void OpenPage(const std::string& page, bool asks_first) {
    server.Page("/page", page);
    window.Show();
    ASSERT_TRUE(RunUntil([&] { return Shows(window, "首页 - Tarvenna"); })) << window.Caption();
    window.WebBrowser1().Navigate(server.Url("/page"));
    ASSERT_TRUE(RunUntil([&] { return Shows(window, "准备 - Tarvenna"); })) << window.Caption();
    if (asks_first) {
      ASSERT_TRUE(RunUntil([] { return testing::OpenChooser() != nullptr; })) << "the page's own question never came";
      CancelChooser();
      ASSERT_TRUE(RunUntil([&] { return testing::OpenChooser() == nullptr && refused_downloads == 1; }));
      refused_downloads = 0;
    }
    gtk_window_present(testing::GtkWindowOf(window));
    gtk_widget_grab_focus(testing::PageView(window));
    ASSERT_TRUE(RunUntil([&] { return testing::IsActive(window) && gtk_widget_has_focus(testing::PageView(window)); }))
        << "the page never got the keyboard";
  }

  static void CancelChooser() {
    GtkWidget* chooser = testing::OpenChooser();
    ASSERT_TRUE(RunUntil([&] { return testing::HasReadItsFolder(chooser); }));
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
  }

  bool PageSays(const std::string& title) {
    return RunUntil([&] { return window.WebBrowser1().LocationName() == title; });
  }
  void ClickThePage() { testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget())); }

  testing::HttpServer server;
  int refused_downloads = 0;
  std::int64_t later = 0;  // how far the engine's clock is ahead of GLib's
  engine::WebKitEngine engine{{.home_address = server.Url("/home"),
                               .clock = [this] { return g_get_monotonic_time() + later; }}};
  BrowserWindow& window = BrowserWindow::Create(engine);
};

// ---------------------------------------------------------------------------
// Each gesture, for each thing a page may do with it.

struct Gesture {
  const char* name;
  void (*give)(GesturePages&);  // the user's hand
  const char* seen;             // what the page says once it has the gesture
  const char* act_on;           // the page acts on this; or "" for later
  std::int64_t age;             // how old the gesture is when the page acts later
  bool counts;
};

void PrintTo(const Gesture& gesture, std::ostream* out) { *out << gesture.name; }
void PrintTo(Purpose purpose, std::ostream* out) { *out << NameOf(purpose); }

class AGesture : public GesturePages, public ::testing::WithParamInterface<std::tuple<Purpose, Gesture>> {
 public:
  using GesturePages::ClickThePage;

  // Holds a key down until the page acts on its first repeat; the press
  // itself is made old at once, so only a repeat, counted as a gesture of
  // its own, could let the page act.
  void HoldAKey() {
    const gulong aging = g_signal_connect(testing::PageView(window), "key-press-event",
                                          G_CALLBACK(+[](GtkWidget*, GdkEventKey*, gpointer test) -> gboolean {
                                            auto* self = static_cast<AGesture*>(test);
                                            if (self->later == 0) self->later = 6 * kSecond;
                                            return FALSE;
                                          }),
                                          this);
    EXPECT_TRUE(testing::HoldKeyUntil("a", [&] { return window.WebBrowser1().LocationName() == "做了1"; }))
        << "the page saw no repeat: " << window.WebBrowser1().LocationName();
    g_signal_handler_disconnect(testing::PageView(window), aging);
  }
};

const Gesture kGestures[] = {
    {"Click", [](GesturePages& t) { static_cast<AGesture&>(t).ClickThePage(); }, "做了1", "click 1", 0, true},
    {"Key", [](GesturePages&) { testing::PressKey("a"); }, "做了1", "keydown 1", 0, true},
    {"ShiftWithALetter", [](GesturePages&) { testing::PressKey("shift+a"); }, "做了1", "keydown 2", 0, true},
    {"ShiftAlone", [](GesturePages&) { testing::PressKey("Shift_L"); }, "做了1", "keydown 1", 0, false},
    {"CtrlAlone", [](GesturePages&) { testing::PressKey("Control_L"); }, "做了1", "keydown 1", 0, false},
    {"AHeldKeysRepeat", [](GesturePages& t) { static_cast<AGesture&>(t).HoldAKey(); }, "做了1", "keydown 2", 0,
     false},
    {"AClickFourSecondsOld", [](GesturePages& t) { static_cast<AGesture&>(t).ClickThePage(); }, "click 1", "",
     4 * kSecond, true},
    {"AClickSixSecondsOld", [](GesturePages& t) { static_cast<AGesture&>(t).ClickThePage(); }, "click 1", "",
     6 * kSecond, false},
};

TEST_P(AGesture, LetsThePageActOnlyWhileItCounts) {
  const auto& [purpose, gesture] = GetParam();
  OpenPage(GesturePage(purpose), purpose == Purpose::kSave);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(testing::Evaluate(testing::ViewOf(window), "actOn = '" + std::string(gesture.act_on) + "'"));

  gesture.give(*this);
  ASSERT_TRUE(PageSays(gesture.seen)) << "the page says " << window.WebBrowser1().LocationName();
  if (!*gesture.act_on) {
    later += gesture.age;
    ASSERT_TRUE(testing::Evaluate(testing::ViewOf(window), "act()"));
    ASSERT_TRUE(PageSays("做了1")) << "the page says " << window.WebBrowser1().LocationName();
  }

  // The page has asked; what came of it.
  bool done = false;
  switch (purpose) {
    case Purpose::kPrint: done = !testing::PrintDialogs().empty(); break;
    case Purpose::kWindow: done = testing::BrowserWindows().size() == 2; break;
    case Purpose::kSave:
      ASSERT_TRUE(RunUntil([&] { return testing::OpenChooser() != nullptr || refused_downloads > 0; }))
          << "the download was neither asked about nor refused";
      done = testing::OpenChooser() != nullptr;
      if (done) CancelChooser();
      break;
  }
  EXPECT_EQ(done, gesture.counts) << (gesture.counts ? "refused" : "allowed") << " after " << gesture.name;
}

INSTANTIATE_TEST_SUITE_P(Each, AGesture,
                         ::testing::Combine(::testing::Values(Purpose::kPrint, Purpose::kSave, Purpose::kWindow),
                                            ::testing::ValuesIn(kGestures)),
                         [](const auto& info) {
                           return std::string(NameOf(std::get<0>(info.param))) + "After" +
                                  std::get<1>(info.param).name;
                         });

// ---------------------------------------------------------------------------
// One gesture, one window.

// A click whose handler asks for twenty-five windows opens one: the page
// gets null for the other twenty-four. The next click opens one more.
TEST_F(GesturePages, TwentyFiveWindowsAskedInOneClickOpenOne) {
  OpenPage(testing::Page("准备", "<div onclick=\"let got = 0; for (let i = 0; i < 25; ++i) if (window.open('/opened'))"
                                 " ++got; document.title = '得到' + got + '个窗口，第' + (++clicks) + '次'\" style='" +
                                     std::string(testing::kCover) + "'>打开</div><script>let clicks = 0;</script>"),
           false);
  if (HasFatalFailure()) return;

  ClickThePage();
  ASSERT_TRUE(RunUntil([&] { return window.WebBrowser1().LocationName().rfind("得到", 0) == 0; }));
  EXPECT_EQ(window.WebBrowser1().LocationName(), "得到1个窗口，第1次");
  EXPECT_EQ(testing::BrowserWindows().size(), 2u);
  testing::Screenshot("one-window-per-click");

  // Back to the first window, which the new one covers.
  gtk_window_present(testing::GtkWindowOf(window));
  ASSERT_TRUE(RunUntil([&] { return testing::IsActive(window); }));
  // Off the place of the first click: the pointer moves into the window
  // that came back under it, as a hand does. A click with the pointer left
  // where it was now and then reaches no window on this desktop.
  testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget(), 40, 40));
  ASSERT_TRUE(PageSays("得到1个窗口，第2次")) << window.WebBrowser1().LocationName();
  EXPECT_EQ(testing::BrowserWindows().size(), 3u);
  for (BrowserWindow* opened : testing::BrowserWindows()) {
    if (opened == &window) continue;
    EXPECT_TRUE(RunUntil([&] { return Shows(*opened, "弹出 - Tarvenna"); })) << opened->Caption();
  }
}

}  // namespace
}  // namespace tarvenna
