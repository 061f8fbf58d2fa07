// A server that asks for a user name and password gets its question in a
// dialog of the window's own that names the host, hides the password and
// holds nothing; a Cancel answers the page's further questions of the same
// load without asking; from the second question on the user can stop them;
// and a question goes with its page, whichever way the user or the page
// goes elsewhere.

#include <gtest/gtest.h>

#include <libsoup/soup.h>

#include <algorithm>
#include <cstdio>
#include <memory>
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
#include "toolkit/keys.h"

// Last: the X headers define names that GTK's own use.
#include <gdk/gdkx.h>

namespace tarvenna {
namespace {

using testing::Page;
using testing::RunUntil;
using testing::Shows;
using window::BrowserWindow;

constexpr const char* kUser = "alice";
constexpr const char* kPassword = "s3cret-pass";

// Every widget under a container, depth first.
void Collect(GtkWidget* widget, std::vector<GtkWidget*>& into) {
  into.push_back(widget);
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer list) { Collect(child, *static_cast<std::vector<GtkWidget*>*>(list)); }, &into);
}

// The field a label of the dialog names.
GtkWidget* Field(GtkWidget* dialog, const char* name) {
  std::vector<GtkWidget*> all;
  Collect(dialog, all);
  for (GtkWidget* widget : all)
    if (GTK_IS_LABEL(widget) && std::string(gtk_label_get_text(GTK_LABEL(widget))) == name)
      return gtk_label_get_mnemonic_widget(GTK_LABEL(widget));
  return nullptr;
}

GtkWidget* UserField(GtkWidget* dialog) { return Field(dialog, engine::messages::kUserName); }
GtkWidget* PasswordField(GtkWidget* dialog) { return Field(dialog, engine::messages::kPassword); }

GtkWidget* StopOffer(GtkWidget* dialog) {
  std::vector<GtkWidget*> all;
  Collect(dialog, all);
  for (GtkWidget* widget : all)
    if (GTK_IS_CHECK_BUTTON(widget) && gtk_widget_get_visible(widget) &&
        std::string(gtk_button_get_label(GTK_BUTTON(widget))) == engine::messages::kStopSignIns)
      return widget;
  return nullptr;
}

std::string Property(GtkWidget* dialog, const char* name) {
  char* text = nullptr;
  g_object_get(dialog, name, &text, nullptr);
  std::string result = text ? text : "";
  g_free(text);
  return result;
}

// The sign-in dialogs on screen: message dialogs with a password field.
std::vector<GtkWidget*> SignInDialogs() {
  std::vector<GtkWidget*> found;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)) &&
        Property(GTK_WIDGET(w->data), "text") == engine::messages::kSignInToSite)
      found.push_back(GTK_WIDGET(w->data));
  g_list_free(windows);
  return found;
}

std::string XId(GtkWidget* window) {
  char id[32];
  std::snprintf(id, sizeof id, "0x%08lx", gdk_x11_window_get_xid(gtk_widget_get_window(window)));
  return id;
}

// Once the window manager has put it on the screen.
bool OnTheScreen(GtkWidget* window) {
  if (!gtk_widget_get_realized(window)) return false;
  const std::string id = XId(window);
  for (const auto& listed : testing::ListWindows())
    if (listed.id == id) return true;
  return false;
}

GtkWidget* WaitForSignIn() {
  GtkWidget* dialog = nullptr;
  RunUntil([&] {
    const auto open = SignInDialogs();
    dialog = open.size() == 1 ? open.front() : nullptr;
    return dialog && OnTheScreen(dialog);
  });
  return dialog;
}

// A real click in the middle of a widget of a dialog.
void ClickOn(GtkWidget* widget) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  const testing::ClientArea area = testing::ClientAreaOf(XId(top));
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(widget, top, gtk_widget_get_allocated_width(widget) / 2,
                                   gtk_widget_get_allocated_height(widget) / 2, &x, &y);
  testing::ClickAt({area.x + x, area.y + y});
}

GtkWidget* Button(GtkWidget* dialog, gint response) {
  return gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
}

// The user types the name and the password into the dialog's fields and
// signs in.
void SignIn(GtkWidget* dialog, const std::string& user, const std::string& password) {
  GtkWidget* user_field = UserField(dialog);
  GtkWidget* password_field = PasswordField(dialog);
  ASSERT_TRUE(GTK_IS_ENTRY(user_field) && GTK_IS_ENTRY(password_field));
  ClickOn(user_field);
  testing::PressKey("ctrl+a");
  testing::TypeText(user);
  ClickOn(password_field);
  testing::PressKey("ctrl+a");
  testing::TypeText(password);
  ASSERT_TRUE(RunUntil([&] {
    return gtk_entry_get_text(GTK_ENTRY(user_field)) == user &&
           gtk_entry_get_text(GTK_ENTRY(password_field)) == password;
  }));
  ClickOn(Button(dialog, GTK_RESPONSE_OK));
}

// How many sign-in dialogs have come on screen, and how many questions
// WebKit has asked, shown or not.
class Counted {
 public:
  Counted() : widget_type_(g_type_class_ref(GTK_TYPE_WIDGET)), view_type_(g_type_class_ref(WEBKIT_TYPE_WEB_VIEW)) {
    map_ = g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, Mapped, this, nullptr);
    asked_ = g_signal_add_emission_hook(g_signal_lookup("authenticate", WEBKIT_TYPE_WEB_VIEW), 0, Asked, this, nullptr);
  }
  ~Counted() {
    g_signal_remove_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), map_);
    g_signal_remove_emission_hook(g_signal_lookup("authenticate", WEBKIT_TYPE_WEB_VIEW), asked_);
    g_type_class_unref(view_type_);
    g_type_class_unref(widget_type_);
  }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  int dialogs = 0;
  int questions = 0;

 private:
  static gboolean Mapped(GSignalInvocationHint*, guint, const GValue* values, gpointer self) {
    GObject* widget = static_cast<GObject*>(g_value_get_object(&values[0]));
    if (GTK_IS_MESSAGE_DIALOG(widget) && Property(GTK_WIDGET(widget), "text") == engine::messages::kSignInToSite)
      ++static_cast<Counted*>(self)->dialogs;
    return TRUE;
  }
  static gboolean Asked(GSignalInvocationHint*, guint, const GValue*, gpointer self) {
    ++static_cast<Counted*>(self)->questions;
    return TRUE;
  }
  gpointer widget_type_;
  gpointer view_type_;
  gulong map_ = 0, asked_ = 0;
};

// A place behind a password: signed in, the page (or picture) itself;
// otherwise the server's refusal, and the question.
void BehindPassword(testing::HttpServer& server, const std::string& path, const std::string& body,
                    const std::string& type = "text/html; charset=utf-8") {
  server.Handle(path, [body, type](SoupServerMessage* message) {
    gchar* expected_token = g_base64_encode(
        reinterpret_cast<const guchar*>((std::string(kUser) + ":" + kPassword).c_str()),
        std::string(kUser).size() + 1 + std::string(kPassword).size());
    const std::string expected = std::string("Basic ") + expected_token;
    g_free(expected_token);
    SoupMessageHeaders* request = soup_server_message_get_request_headers(message);
    const char* given = soup_message_headers_get_one(request, "Authorization");
    if (given && given == expected) {
      soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
      soup_server_message_set_response(message, type.c_str(), SOUP_MEMORY_COPY, body.data(), body.size());
      return;
    }
    soup_server_message_set_status(message, SOUP_STATUS_UNAUTHORIZED, nullptr);
    soup_message_headers_append(soup_server_message_get_response_headers(message), "WWW-Authenticate",
                                "Basic realm=\"Tarvenna test\"");
    const std::string refusal = Page("未登录", "<p>未登录</p>");
    soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_COPY, refusal.data(),
                                     refusal.size());
  });
}

// A tiny picture, as a server sends one.
const std::string& Picture() {
  static const char kGif[] =
      "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00\x00\x00,"
      "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";
  static const std::string gif(kGif, sizeof kGif - 1);
  return gif;
}

class SignIns : public ::testing::Test {
 protected:
  void SetUp() override {
    server.TitledPage("/home", "首页");
    server.TitledPage("/next", "下一页");
    BehindPassword(server, "/private", Page("已登录", "<p>欢迎</p>"));
    BehindPassword(server, "/picture", Picture(), "image/gif");
    window.Show();
    ASSERT_TRUE(RunUntil([&] { return Shows(window, "首页 - Tarvenna"); })) << window.Caption();
  }
  void TearDown() override {
    EXPECT_TRUE(testing::CloseAll());
    EXPECT_TRUE(SignInDialogs().empty()) << "a sign-in dialog outlived its window";
  }

  int Requested(const std::string& path) const {
    return static_cast<int>(std::count(server.Requests().begin(), server.Requests().end(), path));
  }

  testing::HttpServer server;
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  BrowserWindow& window = BrowserWindow::Create(engine);
};

// Where the question comes from, and whom the dialog names.
struct Asker {
  const char* name;
  // The page the user opens, on this server or on the one with the password.
  std::string (*page)(testing::HttpServer& own, testing::HttpServer& other);
  bool other_asks;  // the other server has the password, and is named
  bool ipv6;        // named by its IPv6 address
  const char* signed_in;  // the page's name once signed in
};

void PrintTo(const Asker& asker, std::ostream* out) { *out << asker.name; }

class Askers : public SignIns, public ::testing::WithParamInterface<Asker> {};

TEST_P(Askers, NameTheHostAndHideThePassword) {
  const Asker& asker = GetParam();
  testing::HttpServer other;
  other.AlsoOnIpv6();
  server.AlsoOnIpv6();
  // Signed in, the frame tells the page around it.
  BehindPassword(other, "/private", Page("已登录", "<script>parent.postMessage('in', '*')</script>"));
  server.Page("/with-frame", Page("有框", "<iframe src='" + other.Url("/private") +
                                             "'></iframe><script>onmessage = () => document.title = '框已载';</script>"));
  testing::HttpServer& named = asker.other_asks ? other : server;
  const std::string host = asker.ipv6 ? "[::1]:" + std::to_string(named.Port())
                                      : "127.0.0.1:" + std::to_string(named.Port());

  window.WebBrowser1().Navigate(asker.page(server, other));
  GtkWidget* dialog = WaitForSignIn();
  ASSERT_NE(dialog, nullptr) << "no sign-in dialog of the window's own";
  EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(dialog)), host + engine::messages::kSignInFromHost);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), testing::GtkWindowOf(window));
  EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(dialog)));
  EXPECT_EQ(gtk_grab_get_current(), nullptr);
  EXPECT_EQ(StopOffer(dialog), nullptr);
  EXPECT_EQ(Property(dialog, "secondary-text"), engine::messages::kSignInNotPrivate);

  ASSERT_TRUE(GTK_IS_ENTRY(PasswordField(dialog)));
  EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(PasswordField(dialog)))) << "the password would show";
  // The dialog's own words, in Chinese whatever the desktop's language.
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(Button(dialog, GTK_RESPONSE_OK))), engine::messages::kSignIn);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(Button(dialog, GTK_RESPONSE_CANCEL))), engine::messages::kCancel);
  SignIn(dialog, kUser, kPassword);
  ASSERT_TRUE(RunUntil([&] { return SignInDialogs().empty(); }));
  EXPECT_TRUE(RunUntil([&] { return window.WebBrowser1().LocationName() == asker.signed_in; }))
      << window.WebBrowser1().LocationName();
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, Askers,
    ::testing::Values(
        Asker{"ThePage", [](testing::HttpServer& own, testing::HttpServer&) { return own.Url("/private"); }, false,
              false, "已登录"},
        Asker{"ThePageOverIPv6",
              [](testing::HttpServer& own, testing::HttpServer&) { return own.Ipv6Url("/private"); }, false, true,
              "已登录"},
        // A frame from another server: that server asks, not the page.
        Asker{"AFrameFromAnotherServer",
              [](testing::HttpServer& own, testing::HttpServer&) { return own.Url("/with-frame"); }, true, false,
              "框已载"}),
    [](const auto& info) { return std::string(info.param.name); });

// The password the user types is never drawn: the field shows only its
// stand-in characters.
TEST_F(SignIns, ThePasswordIsNeverShown) {
  window.WebBrowser1().Navigate(server.Url("/private"));
  GtkWidget* dialog = WaitForSignIn();
  ASSERT_NE(dialog, nullptr);
  GtkWidget* field = PasswordField(dialog);
  ASSERT_TRUE(GTK_IS_ENTRY(field));
  ClickOn(field);
  testing::TypeText(kPassword);
  ASSERT_TRUE(RunUntil([&] { return std::string(gtk_entry_get_text(GTK_ENTRY(field))) == kPassword; }));
  const std::string drawn = pango_layout_get_text(gtk_entry_get_layout(GTK_ENTRY(field)));
  EXPECT_EQ(drawn.find("s3cret"), std::string::npos) << drawn;
  EXPECT_FALSE(drawn.empty());
  testing::Screenshot("sign-in");
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  EXPECT_TRUE(RunUntil([&] { return Shows(window, "未登录 - Tarvenna"); })) << window.Caption();
}

// Signed in once, the page's pictures from the same place come signed in
// too, without another question: the password is kept for the session.
TEST_F(SignIns, OneSignInServesThePagesPictures) {
  std::string body = "<script>let shown = 0; function one() { if (++shown == 5) document.title = '图都在'; }</script>";
  for (int i = 0; i < 5; ++i) body += "<img src='/picture?" + std::to_string(i) + "' onload='one()'>";
  BehindPassword(server, "/album", Page("相册", body));
  Counted counted;
  window.WebBrowser1().Navigate(server.Url("/album"));
  GtkWidget* dialog = WaitForSignIn();
  ASSERT_NE(dialog, nullptr) << "no sign-in dialog of the window's own";
  SignIn(dialog, kUser, kPassword);
  EXPECT_TRUE(RunUntil([&] { return Shows(window, "图都在 - Tarvenna") || counted.dialogs > 1; })) << window.Caption();
  EXPECT_EQ(counted.dialogs, 1);
  EXPECT_TRUE(SignInDialogs().empty());
}

// Pictures that each ask: one Cancel answers the page's further questions
// in the same load, and the server's refusal stands.
struct Pictures {
  const char* name;
  std::string page;
  int pictures;
  bool one_after_another;  // the page asks anew after the Cancel
};

void PrintTo(const Pictures& pictures, std::ostream* out) { *out << pictures.name; }

class ManyPictures : public SignIns, public ::testing::WithParamInterface<Pictures> {};

TEST_P(ManyPictures, OneCancelAnswersTheRestOfTheLoad) {
  const Pictures& pictures = GetParam();
  server.Page("/pictures", pictures.page);
  Counted counted;
  window.WebBrowser1().Navigate(server.Url("/pictures"));
  GtkWidget* dialog = WaitForSignIn();
  ASSERT_NE(dialog, nullptr) << "no sign-in dialog of the window's own";
  ClickOn(Button(dialog, GTK_RESPONSE_CANCEL));
  // Every picture has been refused by the server, and the page says so.
  EXPECT_TRUE(RunUntil([&] { return window.WebBrowser1().LocationName() == "全部被拒" || counted.dialogs > 1; }))
      << window.WebBrowser1().LocationName() << ", " << Requested("/picture") << " pictures asked for";
  EXPECT_EQ(counted.dialogs, 1);
  EXPECT_TRUE(SignInDialogs().empty());
  EXPECT_GE(Requested("/picture"), pictures.pictures);
  if (pictures.one_after_another) {
    EXPECT_GT(counted.questions, 1) << "the page asked only once";
  }
}

std::string Refused(int pictures) {
  return "<script>let refused = 0; function no() { if (++refused == " + std::to_string(pictures) +
         ") document.title = '全部被拒'; }</script>";
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ManyPictures,
    ::testing::Values(
        [] {
          std::string body = Refused(20);
          for (int i = 0; i < 20; ++i) body += "<img src='/picture?" + std::to_string(i) + "' onerror='no()'>";
          return Pictures{"TwentyAtOnce", Page("图片", body), 20, false};
        }(),
        Pictures{"SixtyOneAfterAnother",
                 Page("图片", Refused(60) +
                                  "<script>let n = 0; function add() { const img = new Image();"
                                  " img.onerror = () => { no(); if (++n < 60) add(); };"
                                  " img.src = '/picture?' + n; document.body.append(img); }"
                                  " onload = add;</script>"),
                 60, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A wrong password asks again: the second question says why and offers to
// stop; stopped, the page gets the server's refusal without another
// question. The page loaded afresh asks again, from the first.
TEST_F(SignIns, TheSecondQuestionOffersToAskNoMore) {
  Counted counted;
  window.WebBrowser1().Navigate(server.Url("/private"));
  GtkWidget* first = WaitForSignIn();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(StopOffer(first), nullptr);
  SignIn(first, kUser, "wrong");

  ASSERT_TRUE(RunUntil([&] { return counted.dialogs == 2; })) << counted.dialogs << " dialogs";
  GtkWidget* second = WaitForSignIn();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(Property(second, "secondary-text").find(engine::messages::kSignInFailed), std::string::npos)
      << Property(second, "secondary-text");
  GtkWidget* stop = StopOffer(second);
  ASSERT_NE(stop, nullptr) << "the second question does not offer to ask no more";
  testing::Screenshot("sign-in-again");
  ClickOn(stop);
  ASSERT_TRUE(RunUntil([&] { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(stop)); }));
  SignIn(second, kUser, "wrong again");
  EXPECT_TRUE(RunUntil([&] { return Shows(window, "未登录 - Tarvenna"); })) << window.Caption();
  EXPECT_EQ(counted.dialogs, 2);
  EXPECT_GE(counted.questions, 3) << "the server did not ask a third time";

  window.Command3_Click();
  GtkWidget* again = WaitForSignIn();
  ASSERT_NE(again, nullptr) << "the page loaded afresh did not ask";
  EXPECT_EQ(StopOffer(again), nullptr);
  SignIn(again, kUser, kPassword);
  EXPECT_TRUE(RunUntil([&] { return Shows(window, "已登录 - Tarvenna"); })) << window.Caption();
}

// The user's own way elsewhere cancels the open question and goes ahead:
// the dialog never stays over the next page.
struct Way {
  const char* name;
  void (*take)(BrowserWindow& window, const testing::HttpServer& server);
  const char* caption;  // of the page the way leads to
};

void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

class UserNavigation : public SignIns, public ::testing::WithParamInterface<Way> {};

TEST_P(UserNavigation, CancelsTheQuestionAndGoesAhead) {
  const Way& way = GetParam();
  window.WebBrowser1().Navigate(server.Url("/next"));
  ASSERT_TRUE(RunUntil([&] { return Shows(window, "下一页 - Tarvenna"); }));
  window.WebBrowser1().Navigate(server.Url("/private"));
  ASSERT_NE(WaitForSignIn(), nullptr) << "no sign-in dialog of the window's own";
  way.take(window, server);
  EXPECT_TRUE(RunUntil([&] { return SignInDialogs().empty() && Shows(window, way.caption); }))
      << window.Caption() << ", " << SignInDialogs().size() << " dialogs";
  EXPECT_EQ(window.WebBrowser1().LocationName() + " - Tarvenna", way.caption);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, UserNavigation,
    ::testing::Values(
        Way{"TypedAddress",
            [](BrowserWindow& w, const testing::HttpServer& s) {
              w.Combo1().SetText(s.Url("/home"));
              w.Combo1_KeyDown(toolkit::kKeyEnter, 0);
            },
            "首页 - Tarvenna"},
        Way{"ChosenEntry",
            [](BrowserWindow& w, const testing::HttpServer& s) {
              w.Combo1().AddItem(s.Url("/home"));
              w.Combo1().SetText(s.Url("/home"));
              w.Combo1_Click();
            },
            "首页 - Tarvenna"},
        Way{"Home", [](BrowserWindow& w, const testing::HttpServer&) { w.Command5_Click(); }, "首页 - Tarvenna"},
        Way{"Back", [](BrowserWindow& w, const testing::HttpServer&) { w.Command1_Click(); }, "首页 - Tarvenna"},
        Way{"Stop", [](BrowserWindow& w, const testing::HttpServer&) { w.Command4_Click(); }, "下一页 - Tarvenna"}),
    [](const auto& info) { return std::string(info.param.name); });

// A page that goes elsewhere by itself, or whose process ends, takes its
// question with it.
TEST_F(SignIns, GoesWithThePageThatAsked) {
  server.Page("/asks", Page("要图", "<img src='/picture'>"));
  window.WebBrowser1().Navigate(server.Url("/asks"));
  ASSERT_NE(WaitForSignIn(), nullptr);
  ASSERT_TRUE(testing::Evaluate(testing::ViewOf(window), "location.href = '/next'; 1").has_value());
  EXPECT_TRUE(RunUntil([&] { return SignInDialogs().empty() && Shows(window, "下一页 - Tarvenna"); }))
      << window.Caption() << ", " << SignInDialogs().size() << " dialogs";

  window.WebBrowser1().Navigate(server.Url("/asks"));
  ASSERT_NE(WaitForSignIn(), nullptr);
  webkit_web_view_terminate_web_process(testing::ViewOf(window));
  EXPECT_TRUE(RunUntil([&] { return SignInDialogs().empty(); }));
}

}  // namespace
}  // namespace tarvenna
