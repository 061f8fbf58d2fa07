// A script address, typed, pasted or sent with Go, never runs in the page
// shown: WebKit would run it there, with the page's cookies. On the real
// engine, with the page's own server and a second one the script would
// send the cookie to.

#include <gtest/gtest.h>

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/signal.h"
#include "engine/webkit_engine.h"
#include "tests/support/address_box.h"
#include "tests/support/browsing.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "window/browser_window.h"

namespace tarvenna {
namespace {

using testing::ListOf;
using testing::RunUntil;
using Texts = std::vector<std::string>;

constexpr const char* kPageColour = "rgb(204, 221, 238)";
constexpr const char* kCookie = "secret=kept-in-page";

struct Answer {
  bool done = false;
  std::optional<std::string> text;
};

// Runs a script in a world of the test's own, beside the page's: a page
// script cannot reach into it to change the answer.
std::optional<std::string> Read(WebKitWebView* view, const std::string& script) {
  auto answer = std::make_shared<Answer>();
  auto done = [](GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::shared_ptr<Answer>> answer(static_cast<std::shared_ptr<Answer>*>(data));
    GError* error = nullptr;
    if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error)) {
      char* text = jsc_value_to_string(value);
      (*answer)->text = text;
      g_free(text);
      g_object_unref(value);
    }
    if (error) g_error_free(error);
    (*answer)->done = true;
  };
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, "tarvenna-test", nullptr, nullptr, done,
                                      new std::shared_ptr<Answer>(answer));
  RunUntil([&] { return answer->done; });
  return answer->text;
}

class ScriptAddress : public ::testing::Test {
 protected:
  ScriptAddress() {
    server.TitledPage("/home", "首页");
    server.Handle("/page", [](SoupServerMessage* message) {
      static const std::string page =
          "<!DOCTYPE html><html><head><meta charset=utf-8><title>页面</title></head>"
          "<body style='margin:0;background:#cde'>页面</body></html>";
      soup_message_headers_append(soup_server_message_get_response_headers(message), "Set-Cookie",
                                  (std::string(kCookie) + "; Path=/").c_str());
      soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
      soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_STATIC, page.data(),
                                       page.size());
    });
    elsewhere.Handle("/", [this](SoupServerMessage* message) {
      const char* query = g_uri_get_query(soup_server_message_get_uri(message));
      sent.push_back(query ? query : "");
      soup_server_message_set_status(message, SOUP_STATUS_NO_CONTENT, nullptr);
    });
    elsewhere.Handle("/after", [](SoupServerMessage* message) {
      soup_server_message_set_status(message, SOUP_STATUS_NO_CONTENT, nullptr);
    });
    window.Show();
  }
  ~ScriptAddress() override { EXPECT_TRUE(testing::CloseAll()); }

  WebKitWebView* View() { return testing::ViewOf(window); }

  // A script that repaints the page, adds to it and sends the page's
  // cookie to target.
  static std::string Script(const std::string& target) {
    return "document.body.style.background=\"magenta\";document.body.innerHTML+=\"x\";fetch(\"" + target +
           "?\"+document.cookie)";
  }
  // The script as it was reported pasted into the box: "//" opens a
  // comment that the escaped line break ends. (Read as an address, the
  // colon of "http:" ends a host, and WebKit drops it: the script's
  // request goes to the page's own server, at "/http//127.0.0.1:…".)
  std::string Pasted() const { return "javascript://%0A" + Script(elsewhere.Url("/")); }

  // The page is shown, as its server sent it, and has its cookie.
  void ShowPage() {
    ASSERT_TRUE(RunUntil([&] { return testing::Shows(window, "首页 - Tarvenna"); })) << window.Caption();
    window.WebBrowser1().Navigate(server.Url("/page"));
    ASSERT_TRUE(RunUntil([&] { return testing::Shows(window, "页面 - Tarvenna"); })) << window.Caption();
    ASSERT_EQ(Read(View(), "getComputedStyle(document.body).backgroundColor"), kPageColour);
    ASSERT_EQ(Read(View(), "document.cookie"), kCookie);
    requested_before = server.Requests().size();
  }
  // Nothing asked the page's own server for anything since.
  Texts RequestedSince() const {
    return Texts(server.Requests().begin() + static_cast<std::ptrdiff_t>(requested_before), server.Requests().end());
  }

  // The page, asked from the test's own world, still reaches the other
  // server: the way there is open, and the page is alive to be read.
  ::testing::AssertionResult ReachesTheOtherServer() {
    Read(View(), "fetch('" + elsewhere.Url("/after") + "'), 1");
    if (!RunUntil([&] { return Requested("/after"); })) return ::testing::AssertionFailure() << "no request came";
    return ::testing::AssertionSuccess();
  }
  bool Requested(const std::string& path) const {
    for (const std::string& requested : elsewhere.Requests())
      if (requested == path) return true;
    return false;
  }
  // What the page shows: its background and its text.
  std::string Shown() {
    return Read(View(), "getComputedStyle(document.body).backgroundColor + ' ' + document.body.textContent")
        .value_or("(no answer)");
  }

  testing::HttpServer server;
  testing::HttpServer elsewhere;
  Texts sent;  // what reached the other server at "/", with the query
  std::size_t requested_before = 0;
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  window::BrowserWindow& window = window::BrowserWindow::Create(engine);
};

// ---------------------------------------------------------------------------
// Every spelling of the script scheme that the URL standard, and so WebKit,
// accepts: any letter case, C0 controls and blanks before or after, tabs
// and line breaks inside.

struct Spelling {
  const char* name;
  const char* before;  // in place of "javascript:"
  const char* after = "";
};

const Spelling kSpellings[] = {
    {"Pasted", "javascript://%0A"},
    {"Plain", "javascript:"},
    {"MixedCase", "JavaScript:"},
    {"Capitals", "JAVASCRIPT://%0A"},
    {"BlankBefore", " javascript:"},
    {"ControlsBefore", "\x01\x1F javascript:"},
    {"TabAndLineBreaksBefore", "\t\r\n javascript:"},
    {"TabInside", "java\tscript:"},
    {"LineBreaksInside", "jav\na\rscript:"},
    {"EverythingAtOnce", "\x02\r\nJav\tA\nsCr\ripT://%0A", " \x03"},
    {"ControlsAfter", "javascript:", "\x1F\x01"},
};

void PrintTo(const Spelling& spelling, std::ostream* out) { *out << spelling.name; }

class ScriptSpelling : public ScriptAddress, public ::testing::WithParamInterface<Spelling> {};

TEST_P(ScriptSpelling, NavigateLeavesThePageAsItWas) {
  ShowPage();
  // "//" and no colon before the path, so that every spelling keeps the
  // address whole.
  const std::string address = GetParam().before + Script("//" + elsewhere.HostPort("/")) + GetParam().after;
  int begun = 0;
  base::Connection begins = window.WebBrowser1().DownloadBegin.Connect([&] { ++begun; });

  EXPECT_NO_THROW(window.WebBrowser1().Navigate(address));
  // WebKit names what it is handed the page's address at once, a script
  // address too, and then runs it in its own time.
  EXPECT_EQ(window.WebBrowser1().LocationURL(), server.Url("/page")) << "WebKit was handed another address";

  ASSERT_TRUE(ReachesTheOtherServer());
  EXPECT_EQ(Shown(), std::string(kPageColour) + " 页面");
  EXPECT_EQ(sent, Texts{});
  EXPECT_EQ(RequestedSince(), Texts{});
  EXPECT_EQ(begun, 0) << "something else was loaded";
  begins.Disconnect();

  // WebKit itself runs this spelling: handed to it directly, it repaints
  // the page and sends the page's cookie away.
  webkit_web_view_load_uri(View(), address.c_str());
  EXPECT_TRUE(RunUntil([&] { return !sent.empty(); })) << "WebKit does not run this spelling";
  EXPECT_EQ(sent, Texts{kCookie});
  EXPECT_EQ(Shown(), "rgb(255, 0, 255) 页面x");
}

INSTANTIATE_TEST_SUITE_P(Spellings, ScriptSpelling, ::testing::ValuesIn(kSpellings),
                         [](const ::testing::TestParamInfo<Spelling>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The script pasted into the box of a real window, then Enter or Go.

class PastedScript : public ScriptAddress, public ::testing::WithParamInterface<bool> {
 protected:
  // The user clicks into the box, selects what is there and pastes.
  void Paste(const std::string& text) {
    testing::ClickIntoAddressBox(window);
    testing::CopyToClipboard(text);
    testing::PressKey("ctrl+v");
    ASSERT_TRUE(RunUntil([&] { return window.Combo1().Text() == text; })) << window.Combo1().Text();
  }
};

// Enter puts "http://" in front, so the box names a host to look up,
// which fails; Go sends the script as it stands, and nothing is loaded.
TEST_P(PastedScript, NeitherEnterNorGoRunsIt) {
  const bool enter = GetParam();
  ShowPage();
  Paste(Pasted());
  int begun = 0;
  base::Connection begins = window.WebBrowser1().DownloadBegin.Connect([&] { ++begun; });

  if (enter) {
    // The look-up fails, and WebKit then loads its error page in place of
    // the one asked for: that page is the one to read.
    struct Loads {
      bool error_page_committed = false;
      bool finished = false;
    } loads;
    auto changed = +[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
      auto* seen = static_cast<Loads*>(data);
      if (event == WEBKIT_LOAD_COMMITTED) seen->error_page_committed = true;
      if (event == WEBKIT_LOAD_FINISHED && seen->error_page_committed) seen->finished = true;
    };
    const gulong handler = g_signal_connect(View(), "load-changed", G_CALLBACK(changed), &loads);
    testing::PressKey("Return");
    ASSERT_TRUE(RunUntil([&] {
      return (loads.finished && begun > 0 && window.StatusBar1().Text() == "下载完成") || !sent.empty() ||
             !RequestedSince().empty();
    })) << window.StatusBar1().Text();
    g_signal_handler_disconnect(View(), handler);
    // The box showed what was remembered until the error page's address
    // replaced it.
    EXPECT_EQ(ListOf(window.Combo1()), Texts{"http://" + Pasted()});
  } else {
    int clicks = 0;
    // After the window's own handler.
    g_signal_connect_after(window.Command6().widget(), "clicked",
                           G_CALLBACK(+[](GtkButton*, gpointer n) { ++*static_cast<int*>(n); }), &clicks);
    testing::ClickAt(testing::OnScreen(window.Command6()));
    ASSERT_TRUE(RunUntil([&] { return clicks == 1; }));
    EXPECT_EQ(window.Combo1().Text(), Pasted());
    EXPECT_EQ(ListOf(window.Combo1()), Texts{});
  }
  begins.Disconnect();
  const std::string shown_address = window.WebBrowser1().LocationURL();

  ASSERT_TRUE(ReachesTheOtherServer());
  EXPECT_EQ(sent, Texts{});
  EXPECT_EQ(RequestedSince(), Texts{});
  if (enter) {
    EXPECT_NE(shown_address, server.Url("/page"));
    EXPECT_EQ(Shown().rfind("rgb(255, 0, 255)", 0), std::string::npos) << Shown();
  } else {
    EXPECT_EQ(begun, 0);
    EXPECT_EQ(Shown(), std::string(kPageColour) + " 页面");
    EXPECT_EQ(shown_address, server.Url("/page"));
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, PastedScript, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Enter" : "Go"; });

}  // namespace
}  // namespace tarvenna
