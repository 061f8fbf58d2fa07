// A page's alert, confirm, prompt and "leave this page?" come in dialogs
// that hold nothing: a page asking one after another is stopped from the
// second on, the user's own navigation closes an open one and goes ahead,
// and the window, its tool bar and every other window go on meanwhile.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "engine/page/messages.h"
#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/widgets.h"

// Last: the X headers define names that GTK's own use.
#include <gdk/gdkx.h>

namespace tarvenna {
namespace {

using namespace std::chrono_literals;
using testing::RunUntil;
using testing::Shows;
using window::BrowserWindow;

using testing::Page;

using testing::kCover;

// Alerts without end: one straight after another in a loop that never lets
// go, or one after another from a timer.
constexpr const char* kLoopWithoutEnd =
    "<script>let n = 0; setTimeout(() => { for (;;) alert('第 ' + (++n) + ' 次'); }, 0);</script>";
constexpr const char* kLoopOnATimer =
    "<script>let n = 0; function ask() { alert('第 ' + (++n) + ' 次'); setTimeout(ask, 0); }"
    " setTimeout(ask, 0);</script>";

// Every widget under a container, depth first.
void Collect(GtkWidget* widget, std::vector<GtkWidget*>& into) {
  into.push_back(widget);
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(
        GTK_CONTAINER(widget), [](GtkWidget* child, gpointer list) { Collect(child, *static_cast<std::vector<GtkWidget*>*>(list)); },
        &into);
}

template <typename Test>
GtkWidget* Find(GtkWidget* root, Test test) {
  std::vector<GtkWidget*> all;
  Collect(root, all);
  for (GtkWidget* widget : all)
    if (test(widget)) return widget;
  return nullptr;
}

// The page dialogs on screen.
std::vector<GtkWidget*> OpenDialogs() {
  std::vector<GtkWidget*> found;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
      found.push_back(GTK_WIDGET(w->data));
  g_list_free(windows);
  return found;
}

GtkWidget* OpenDialog() {
  auto dialogs = OpenDialogs();
  return dialogs.size() == 1 ? dialogs.front() : nullptr;
}

std::string TextOf(GtkWidget* dialog) {
  char* text = nullptr;
  g_object_get(dialog, "text", &text, nullptr);
  std::string result = text ? text : "";
  g_free(text);
  return result;
}

GtkWidget* StopOffer(GtkWidget* dialog) {
  return Find(dialog, [](GtkWidget* w) {
    return GTK_IS_CHECK_BUTTON(w) && gtk_widget_get_visible(w) &&
           std::string(gtk_button_get_label(GTK_BUTTON(w))) == engine::messages::kStopDialogs;
  });
}

GtkWidget* Button(GtkWidget* dialog, gint response) {
  return gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
}

std::string XId(GtkWidget* window) {
  char id[32];
  std::snprintf(id, sizeof id, "0x%08lx", gdk_x11_window_get_xid(gtk_widget_get_window(window)));
  return id;
}

// Whether the window manager has put the window on the screen; GTK says a
// new window is shown before it is.
bool OnTheScreen(GtkWidget* window) {
  if (!gtk_widget_get_realized(window)) return false;
  const std::string id = XId(window);
  for (const auto& listed : testing::ListWindows())
    if (listed.id == id) return true;
  return false;
}

// The dialog the page shows next, once it shows one with this text.
GtkWidget* WaitForDialog(const std::string& text) {
  GtkWidget* dialog = nullptr;
  RunUntil([&] {
    dialog = OpenDialog();
    return dialog && TextOf(dialog) == text && OnTheScreen(dialog);
  });
  return dialog && TextOf(dialog) == text ? dialog : nullptr;
}

// A real click in the middle of a widget of a dialog, as the user's hand
// makes it, where the window manager has put the dialog.
void ClickOn(GtkWidget* widget) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  const testing::ClientArea area = testing::ClientAreaOf(XId(top));
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(widget, top, gtk_widget_get_allocated_width(widget) / 2,
                                   gtk_widget_get_allocated_height(widget) / 2, &x, &y);
  testing::ClickAt({area.x + x, area.y + y});
}

// How many dialogs the pages have asked for, shown or not.
class DialogsAsked {
 public:
  DialogsAsked() : type_(g_type_class_ref(WEBKIT_TYPE_WEB_VIEW)) {
    hook_ = g_signal_add_emission_hook(g_signal_lookup("script-dialog", WEBKIT_TYPE_WEB_VIEW), 0, Hook, this, nullptr);
  }
  ~DialogsAsked() {
    g_signal_remove_emission_hook(g_signal_lookup("script-dialog", WEBKIT_TYPE_WEB_VIEW), hook_);
    g_type_class_unref(type_);
  }
  DialogsAsked(const DialogsAsked&) = delete;
  DialogsAsked& operator=(const DialogsAsked&) = delete;
  int count = 0;

 private:
  static gboolean Hook(GSignalInvocationHint*, guint, const GValue*, gpointer self) {
    ++static_cast<DialogsAsked*>(self)->count;
    return TRUE;
  }
  gpointer type_;
  gulong hook_;
};

class ScriptDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    server.TitledPage("/home", "首页");
    server.TitledPage("/next", "下一页");
    window.Show();
    ASSERT_TRUE(RunUntil([&] { return Shows(window, "首页 - Tarvenna"); })) << window.Caption();
  }
  void TearDown() override {
    EXPECT_TRUE(testing::CloseAll());

    EXPECT_TRUE(OpenDialogs().empty()) << "a dialog outlived its window";
  }

  // The page tells what it got in its title.
  std::optional<std::string> AnswerShown(BrowserWindow& which) {
    const std::string prefix = "答:";
    std::string title;
    if (!RunUntil([&] {
          title = which.WebBrowser1().LocationName();
          return title.rfind(prefix, 0) == 0;
        }))
      return std::nullopt;
    return title.substr(prefix.size());
  }

  testing::HttpServer server;
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  BrowserWindow& window = BrowserWindow::Create(engine);
};

struct Loop {
  const char* name;
  const char* script;
  bool in_a_popup;  // the loop runs in a window the page opened; the opener is the other window
  bool page_goes_on;  // the page itself gets on with other things once its dialogs stop
};

void PrintTo(const Loop& loop, std::ostream* out) { *out << loop.name; }

class AlertLoop : public ScriptDialogs, public ::testing::WithParamInterface<Loop> {};

// From the second dialog on, the user can stop the page's dialogs; they
// stop, and meanwhile neither the dialogs nor the stopped page hold any
// other window.
TEST_P(AlertLoop, StopsWhenTheUserSaysAndHoldsNoOtherWindow) {
  const Loop& loop = GetParam();
  server.Page("/loop", Page("循环", loop.script));
  server.Page("/opener", Page("打开者", "<div onclick=\"window.open('/loop')\" style='" + std::string(kCover) +
                                            "'>打开</div>"));
  BrowserWindow* asking = &window;
  BrowserWindow* other = &window;
  if (loop.in_a_popup) {
    window.WebBrowser1().Navigate(server.Url("/opener"));
    ASSERT_TRUE(RunUntil([&] { return Shows(window, "打开者 - Tarvenna"); }));
    testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget()));
    ASSERT_TRUE(RunUntil([&] { return testing::BrowserWindows().size() == 2; })) << "no popup";
    for (BrowserWindow* w : testing::BrowserWindows())
      if (w != &window) asking = w;
  } else {
    // The user opened another window and went back to the first.
    other = &BrowserWindow::Create(engine);
    other->Show();
    ASSERT_TRUE(RunUntil([&] { return Shows(*other, "首页 - Tarvenna"); }));
    gtk_window_present(testing::GtkWindowOf(window));
    ASSERT_TRUE(RunUntil([&] { return testing::IsActive(window); }));
    window.WebBrowser1().Navigate(server.Url("/loop"));
  }
  DialogsAsked asked;

  // The first: the window's own, and nothing more.
  GtkWidget* first = WaitForDialog("第 1 次");
  ASSERT_NE(first, nullptr) << "no dialog of the window's own";
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(first)), testing::GtkWindowOf(*asking));
  EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(first)));
  EXPECT_EQ(gtk_grab_get_current(), nullptr);
  EXPECT_EQ(StopOffer(first), nullptr);
  ClickOn(Button(first, GTK_RESPONSE_OK));

  // The second offers to stop them.
  GtkWidget* second = WaitForDialog("第 2 次");
  ASSERT_NE(second, nullptr);
  GtkWidget* stop = StopOffer(second);
  ASSERT_NE(stop, nullptr) << "the second dialog does not offer to stop the page's dialogs";
  testing::Screenshot("alert-loop-" + std::string(loop.name));
  ClickOn(stop);
  ASSERT_TRUE(RunUntil([&] { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(stop)); }));
  ClickOn(Button(second, GTK_RESPONSE_OK));
  ASSERT_TRUE(RunUntil([] {
    const auto open = OpenDialogs();
    return open.empty() || TextOf(open.front()) != "第 2 次";
  }));

  // The page goes on asking; nothing more is shown.
  const int after_stop = asked.count;
  EXPECT_TRUE(RunUntil([&] { return asked.count >= after_stop + 50 || !OpenDialogs().empty(); }))
      << "the page stopped asking: " << asked.count - after_stop;
  EXPECT_TRUE(OpenDialogs().empty()) << TextOf(OpenDialogs().front());

  // The other window goes its way.
  other->WebBrowser1().Navigate(server.Url("/next"));
  EXPECT_TRUE(RunUntil([&] { return Shows(*other, "下一页 - Tarvenna"); })) << other->Caption();
  if (loop.page_goes_on) {
    asking->WebBrowser1().Navigate(server.Url("/next"));
    EXPECT_TRUE(RunUntil([&] { return Shows(*asking, "下一页 - Tarvenna"); })) << asking->Caption();
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, AlertLoop,
                         ::testing::Values(Loop{"WithoutEnd", kLoopWithoutEnd, false, false},
                                           Loop{"OnATimer", kLoopOnATimer, false, true},
                                           Loop{"OnATimerInAPopup", kLoopOnATimer, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The user's own way out of a page that asks one alert after another: the
// open dialog closes and the way goes ahead (Stop only closes it; the page
// goes on, afresh after Refresh).
struct Way {
  const char* name;
  void (*take)(BrowserWindow& window, const testing::HttpServer& server);
  const char* caption;  // of the page the way leads to; null: the page stays
  const char* next_dialog;  // the dialog that comes next, if any
};

void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

class UserNavigation : public ScriptDialogs, public ::testing::WithParamInterface<Way> {};

TEST_P(UserNavigation, ClosesTheOpenDialogAndGoesAhead) {
  const Way& way = GetParam();
  server.Page("/loop", Page("循环", kLoopOnATimer));
  window.WebBrowser1().Navigate(server.Url("/loop"));
  ASSERT_NE(WaitForDialog("第 1 次"), nullptr);
  way.take(window, server);
  if (way.caption) {
    EXPECT_TRUE(RunUntil([&] { return Shows(window, way.caption); })) << window.Caption();
  }
  if (way.next_dialog) {
    GtkWidget* next = WaitForDialog(way.next_dialog);
    ASSERT_NE(next, nullptr) << (OpenDialog() ? TextOf(OpenDialog()) : "no dialog");
    gtk_dialog_response(GTK_DIALOG(next), GTK_RESPONSE_OK);
  } else {
    EXPECT_TRUE(RunUntil([] { return OpenDialogs().empty(); }));
    testing::RunFor(300ms);
    EXPECT_TRUE(OpenDialogs().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, UserNavigation,
    ::testing::Values(
        Way{"Navigate", [](BrowserWindow& w, const testing::HttpServer& s) { w.WebBrowser1().Navigate(s.Url("/next")); },
            "下一页 - Tarvenna", nullptr},
        Way{"Back", [](BrowserWindow& w, const testing::HttpServer&) { w.Command1_Click(); }, "首页 - Tarvenna",
            nullptr},
        Way{"Home", [](BrowserWindow& w, const testing::HttpServer&) { w.Command5_Click(); }, "首页 - Tarvenna",
            nullptr},
        // The page afresh: its first dialog again, without the offer.
        Way{"Refresh", [](BrowserWindow& w, const testing::HttpServer&) { w.Command3_Click(); }, nullptr, "第 1 次"},
        Way{"Stop", [](BrowserWindow& w, const testing::HttpServer&) { w.Command4_Click(); }, nullptr, "第 2 次"}),
    [](const auto& info) { return std::string(info.param.name); });

// What each answer gives the page.
struct Answer {
  const char* name;
  const char* script;  // its value becomes the page's title
  gint response;
  const char* typed;  // into a prompt's box, when not null
  const char* expected;
};

void PrintTo(const Answer& answer, std::ostream* out) { *out << answer.name; }

class Answers : public ScriptDialogs, public ::testing::WithParamInterface<Answer> {};

TEST_P(Answers, ReachThePage) {
  const Answer& answer = GetParam();
  server.Page("/ask", Page("问", "<script>setTimeout(() => { document.title = '答:' + String(" +
                                     std::string(answer.script) + "); }, 0);</script>"));
  window.WebBrowser1().Navigate(server.Url("/ask"));
  GtkWidget* dialog = nullptr;
  ASSERT_TRUE(RunUntil([&] { return (dialog = OpenDialog()) != nullptr; }));
  if (answer.typed) {
    GtkWidget* entry = Find(dialog, [](GtkWidget* w) { return GTK_IS_ENTRY(w) != FALSE; });
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "默认");
    gtk_entry_set_text(GTK_ENTRY(entry), answer.typed);
  }
  gtk_dialog_response(GTK_DIALOG(dialog), answer.response);
  EXPECT_EQ(AnswerShown(window), answer.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, Answers,
    ::testing::Values(Answer{"ConfirmYes", "confirm('继续吗？')", GTK_RESPONSE_OK, nullptr, "true"},
                      Answer{"ConfirmNo", "confirm('继续吗？')", GTK_RESPONSE_CANCEL, nullptr, "false"},
                      Answer{"ConfirmClosed", "confirm('继续吗？')", GTK_RESPONSE_DELETE_EVENT, nullptr, "false"},
                      Answer{"PromptText", "prompt('名字？', '默认')", GTK_RESPONSE_OK, "答案", "答案"},
                      Answer{"PromptCancelled", "prompt('名字？', '默认')", GTK_RESPONSE_CANCEL, "答案", "null"},
                      Answer{"Alert", "alert('好')", GTK_RESPONSE_OK, nullptr, "undefined"}),
    [](const auto& info) { return std::string(info.param.name); });

// A page whose dialogs are stopped gets its answers at once: no, and no
// text; until another page comes, which may ask again.
TEST_F(ScriptDialogs, StoppedDialogsAnswerNoUntilTheNextPage) {
  server.Page("/ask", Page("问", "<div onclick=\"document.title = '答:' + [alert('一'), alert('二'), confirm('三'),"
                                 " prompt('四', '默认')].join('|')\" style='" + std::string(kCover) + "'>问</div>"));
  window.WebBrowser1().Navigate(server.Url("/ask"));
  ASSERT_TRUE(RunUntil([&] { return Shows(window, "问 - Tarvenna"); }));
  testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget()));
  GtkWidget* first = WaitForDialog("一");
  ASSERT_NE(first, nullptr);
  gtk_dialog_response(GTK_DIALOG(first), GTK_RESPONSE_OK);
  GtkWidget* second = WaitForDialog("二");
  ASSERT_NE(second, nullptr);
  ASSERT_NE(StopOffer(second), nullptr);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(StopOffer(second)), TRUE);
  gtk_dialog_response(GTK_DIALOG(second), GTK_RESPONSE_OK);
  // Nothing from the alerts, no from the confirm, null from the prompt.
  EXPECT_EQ(AnswerShown(window), "||false|");

  // The same page shown afresh asks again.
  window.Command3_Click();
  ASSERT_TRUE(RunUntil([&] { return window.StatusBar1().Text() == "正在下载...."; }));
  ASSERT_TRUE(RunUntil([&] { return Shows(window, "问 - Tarvenna"); }));
  testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget()));
  GtkWidget* again = WaitForDialog("一");
  ASSERT_NE(again, nullptr) << "the next page's dialogs stayed stopped";
  EXPECT_EQ(StopOffer(again), nullptr);
  gtk_dialog_response(GTK_DIALOG(again), GTK_RESPONSE_OK);
  ASSERT_NE(WaitForDialog("二"), nullptr);
}

// "Leave this page?" counts as one of the page's dialogs: asked each time,
// with the offer to stop from the second; staying stays, leaving leaves.
TEST_F(ScriptDialogs, LeaveThisPageIsAskedAndCounts) {
  server.Page("/keep", Page("留住", "<div onclick=\"location.href = '/next'\" style='" + std::string(kCover) +
                                        "'>走</div><script>onbeforeunload = (e) => { e.preventDefault();"
                                        " return '别走'; };</script>"));
  window.WebBrowser1().Navigate(server.Url("/keep"));
  ASSERT_TRUE(RunUntil([&] { return Shows(window, "留住 - Tarvenna"); }));

  testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget()));
  GtkWidget* first = WaitForDialog(engine::messages::kLeaveQuestion);
  ASSERT_NE(first, nullptr) << "no question before leaving";
  EXPECT_EQ(StopOffer(first), nullptr);
  testing::Screenshot("leave-this-page");
  gtk_dialog_response(GTK_DIALOG(first), GTK_RESPONSE_CANCEL);
  EXPECT_TRUE(RunUntil([] { return OpenDialogs().empty(); }));
  testing::RunFor(500ms);
  EXPECT_EQ(window.WebBrowser1().LocationURL(), server.Url("/keep"));

  testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget()));
  GtkWidget* second = WaitForDialog(engine::messages::kLeaveQuestion);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(StopOffer(second), nullptr);
  gtk_dialog_response(GTK_DIALOG(second), GTK_RESPONSE_OK);
  EXPECT_TRUE(RunUntil([&] { return Shows(window, "下一页 - Tarvenna"); })) << window.Caption();
}

// The user's own going elsewhere asks too; staying, the page is as before
// and its dialogs come again.
TEST_F(ScriptDialogs, TheUsersOwnDepartureIsAskedAbout) {
  server.Page("/keep", Page("留住", "<div onclick=\"alert('还在')\" style='" + std::string(kCover) +
                                        "'>点</div><script>onbeforeunload = (e) => { e.preventDefault();"
                                        " return '别走'; };</script>"));
  window.WebBrowser1().Navigate(server.Url("/keep"));
  ASSERT_TRUE(RunUntil([&] { return Shows(window, "留住 - Tarvenna"); }));
  // A page asks before it is left only once the user has done something
  // on it.
  testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget()));
  GtkWidget* alert = WaitForDialog("还在");
  ASSERT_NE(alert, nullptr);
  gtk_dialog_response(GTK_DIALOG(alert), GTK_RESPONSE_OK);

  window.WebBrowser1().Navigate(server.Url("/next"));
  GtkWidget* leave = WaitForDialog(engine::messages::kLeaveQuestion);
  ASSERT_NE(leave, nullptr) << "the page was left without a question";
  gtk_dialog_response(GTK_DIALOG(leave), GTK_RESPONSE_CANCEL);
  testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget()));
  alert = WaitForDialog("还在");
  ASSERT_NE(alert, nullptr) << "staying, the page's dialogs stayed answered at once";
  gtk_dialog_response(GTK_DIALOG(alert), GTK_RESPONSE_OK);
  EXPECT_EQ(testing::Evaluate(testing::ViewOf(window), "location.pathname"), "/keep");

  window.WebBrowser1().Navigate(server.Url("/next"));
  leave = WaitForDialog(engine::messages::kLeaveQuestion);
  ASSERT_NE(leave, nullptr);
  gtk_dialog_response(GTK_DIALOG(leave), GTK_RESPONSE_OK);
  EXPECT_TRUE(RunUntil([&] { return Shows(window, "下一页 - Tarvenna"); })) << window.Caption();
}

// A dialog names the page that asks, its IPv6 host in brackets.
TEST_F(ScriptDialogs, NameThePageThatAsks) {
  server.AlsoOnIpv6();
  server.Page("/ask", Page("问", "<script>setTimeout(() => alert('你好'), 0);</script>"));
  const struct {
    std::string address;
    std::string title;
  } asking[] = {
      {server.Url("/ask"), "127.0.0.1:" + std::to_string(server.Port()) + " 显示"},
      {server.Ipv6Url("/ask"), "[::1]:" + std::to_string(server.Port()) + " 显示"},
  };
  for (const auto& page : asking) {
    SCOPED_TRACE(page.address);
    window.WebBrowser1().Navigate(page.address);
    GtkWidget* dialog = WaitForDialog("你好");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(dialog)), page.title);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    ASSERT_TRUE(RunUntil([] { return OpenDialogs().empty(); }));
  }
}

// "Leave this page?" comes from the page being left, not from where the
// user is going: another port, another host, the home page.
struct Destination {
  const char* name;
  // Where the user goes from the page on the other server; null: Home.
  std::string (*address)(const testing::HttpServer& server, const testing::HttpServer& other);
};

void PrintTo(const Destination& destination, std::ostream* out) { *out << destination.name; }

class Departures : public ScriptDialogs, public ::testing::WithParamInterface<Destination> {};

TEST_P(Departures, LeaveThisPageNamesThePageLeft) {
  testing::HttpServer other;
  other.AlsoOnIpv6();
  other.TitledPage("/there", "那里");
  other.Page("/keep", Page("留住", "<div onclick=\"alert('点了')\" style='" + std::string(kCover) +
                                       "'>点</div><script>onbeforeunload = (e) => { e.preventDefault();"
                                       " return '别走'; };</script>"));
  window.WebBrowser1().Navigate(other.Url("/keep"));
  ASSERT_TRUE(RunUntil([&] { return Shows(window, "留住 - Tarvenna"); }));
  // A page asks before it is left only once the user has done something
  // on it.
  testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget()));
  GtkWidget* alert = WaitForDialog("点了");
  ASSERT_NE(alert, nullptr);
  gtk_dialog_response(GTK_DIALOG(alert), GTK_RESPONSE_OK);

  if (GetParam().address)
    window.WebBrowser1().Navigate(GetParam().address(server, other));
  else
    window.Command5_Click();
  GtkWidget* leave = WaitForDialog(engine::messages::kLeaveQuestion);
  ASSERT_NE(leave, nullptr) << "the page was left without a question";
  EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(leave)), "127.0.0.1:" + std::to_string(other.Port()) + " 显示");
  gtk_dialog_response(GTK_DIALOG(leave), GTK_RESPONSE_OK);
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, Departures,
    ::testing::Values(Destination{"AnotherPort", [](const testing::HttpServer& s,
                                                    const testing::HttpServer&) { return s.Url("/next"); }},
                      Destination{"AnotherHost", [](const testing::HttpServer&,
                                                    const testing::HttpServer& o) { return o.Ipv6Url("/there"); }},
                      Destination{"Home", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A dialog whose page goes, with its window or its web process, goes too.
TEST_F(ScriptDialogs, GoesWithItsPage) {
  server.Page("/ask", Page("问", "<script>setTimeout(() => alert('还在吗'), 0);</script>"));
  window.WebBrowser1().Navigate(server.Url("/ask"));
  ASSERT_NE(WaitForDialog("还在吗"), nullptr);
  webkit_web_view_terminate_web_process(testing::ViewOf(window));
  EXPECT_TRUE(RunUntil([] { return OpenDialogs().empty(); }));

  window.WebBrowser1().Navigate(server.Url("/ask"));
  ASSERT_NE(WaitForDialog("还在吗"), nullptr);
  window.Close();
  EXPECT_TRUE(RunUntil([] { return testing::BrowserWindows().empty() && OpenDialogs().empty(); }));
}

// A page's text of a megabyte, or of many lines, is cut short: laid out
// whole it held every window for seconds. The page gets its answer.
struct LongText {
  const char* name;
  const char* script;  // the text
  std::size_t shown_characters;  // what the dialog shows of it, "…" included
  int shown_lines;
};

void PrintTo(const LongText& text, std::ostream* out) { *out << text.name; }

class LongTexts : public ScriptDialogs, public ::testing::WithParamInterface<LongText> {};

TEST_P(LongTexts, AreCutShort) {
  const LongText& text = GetParam();
  server.Page("/ask", Page("问", "<script>setTimeout(() => { alert(" + std::string(text.script) +
                                     "); document.title = '答:完'; }, 0);</script>"));
  window.WebBrowser1().Navigate(server.Url("/ask"));
  GtkWidget* dialog = nullptr;
  ASSERT_TRUE(RunUntil([&] { return (dialog = OpenDialog()) != nullptr; }));
  const std::string shown = TextOf(dialog);
  EXPECT_EQ(static_cast<std::size_t>(g_utf8_strlen(shown.c_str(), -1)), text.shown_characters);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n') + 1, text.shown_lines);
  EXPECT_EQ(shown.substr(shown.size() - std::string("…").size()), "…");
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  EXPECT_EQ(AnswerShown(window), "完");
}

INSTANTIATE_TEST_SUITE_P(Texts, LongTexts,
                         ::testing::Values(LongText{"AMegabyte", "'很长的话 '.repeat(200000)", 1001, 1},
                                           LongText{"ManyLines", "'一行\\n'.repeat(1000)", 19 * 3 + 2 + 1, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvenna
