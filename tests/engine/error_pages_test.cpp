// Pages that cannot be opened: in their place the engine shows a page of
// its own, in Chinese only, that names the address as the box shows it and
// the reason, with a button that tries the address again; and the window
// keeps the failed address in its box, so Refresh tries it again too. Real
// windows on the real engine; every address fails without a network.

#include <gtest/gtest.h>

#include <libsoup/soup.h>
#include <sys/socket.h>
#include <webkit2/webkit2.h>

#include <clocale>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/page/messages.h"
#include "engine/webkit_engine.h"
#include "tests/support/address_box.h"
#include "tests/support/browsing.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/widgets.h"

namespace tarvenna {
namespace {

using testing::HttpServer;
using testing::RunUntil;
using testing::Shows;
using window::BrowserWindow;
namespace messages = engine::messages;

const std::string kErrorCaption = std::string(messages::kErrorPageTitle) + " - Tarvenna";

using testing::Page;

using testing::kCover;

// A port of 127.0.0.1 that nothing listens on: a server's, once it is gone.
int FreePort() {
  HttpServer gone;
  return gone.Port();
}

// text as an attribute's value in single quotes.
std::string InAttribute(std::string text) {
  for (std::size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 1)) text.insert(at + 1, "amp;");
  return text;
}

std::string On(int port, const std::string& path) { return "http://127.0.0.1:" + std::to_string(port) + path; }

// Servers that take a request and then let the browser down: the
// connection closed without a word, or cut off at once (reset), or an
// answer that is no HTTP at all.
enum class Letdown { kClose, kReset, kGarbage };

HttpServer::Handler LetDown(Letdown how) {
  return [how](SoupServerMessage* message) {
    if (how == Letdown::kReset) {
      const struct linger at_once{1, 0};
      setsockopt(g_socket_get_fd(soup_server_message_get_socket(message)), SOL_SOCKET, SO_LINGER, &at_once,
                 sizeof at_once);
    }
    GIOStream* stream = soup_server_message_steal_connection(message);
    if (how == Letdown::kGarbage) {
      constexpr const char* kGarbage = "HELLO THERE\r\n\r\n";
      g_output_stream_write_all(g_io_stream_get_output_stream(stream), kGarbage, std::strlen(kGarbage), nullptr,
                                nullptr, nullptr);
    }
    g_io_stream_close(stream, nullptr, nullptr);
    g_object_unref(stream);
  };
}

class ErrorPages : public ::testing::Test {
 protected:
  void SetUp() override {
    server.TitledPage("/home", "首页");
    server.TitledPage("/next", "下一页");
    server.Handle("/loop", [](SoupServerMessage* message) {
      soup_server_message_set_redirect(message, SOUP_STATUS_FOUND, "/loop");
    });
    server.Handle("/close", LetDown(Letdown::kClose));
    server.Handle("/reset", LetDown(Letdown::kReset));
    server.Handle("/garbage", LetDown(Letdown::kGarbage));
    window.Show();
    ASSERT_TRUE(RunUntil([&] { return Shows(window, "首页 - Tarvenna"); })) << window.Caption();
  }
  void TearDown() override { EXPECT_TRUE(testing::CloseAll()); }

  // The window has come to the error page for address, and the page says
  // why, in Chinese only: the address exactly as the box shows it, nothing
  // in it read as markup, and the button that tries it again.
  static ::testing::AssertionResult ShowsTheErrorPage(BrowserWindow& shown, const std::string& address,
                                                      const char* reason) {
    if (!RunUntil([&] { return Shows(shown, kErrorCaption); }))
      return ::testing::AssertionFailure() << "the window shows " << shown.Caption();
    WebKitWebView* view = testing::ViewOf(shown);
    const auto named = testing::Evaluate(view, "document.querySelector('.address').textContent");
    const auto text = testing::Evaluate(view, "document.body.innerText");
    const auto elements = testing::Evaluate(view, "document.querySelectorAll('main *').length");
    const auto button = testing::Evaluate(view, "document.querySelector('button').textContent");
    if (named != address)
      return ::testing::AssertionFailure() << "the page names " << named.value_or("(no answer)");
    if (!text || text->find(reason) == std::string::npos)
      return ::testing::AssertionFailure() << "the page says " << text.value_or("(no answer)");
    if (auto chinese = testing::SaysOnlyChinese(*text, address); !chinese) return chinese;
    if (button != "重新加载") return ::testing::AssertionFailure() << "the button says " << button.value_or("(none)");
    if (elements != "10") return ::testing::AssertionFailure() << elements.value_or("?") << " elements in the page";
    if (shown.Combo1().Text() != address)
      return ::testing::AssertionFailure() << "the address box shows " << shown.Combo1().Text();
    if (shown.WebBrowser1().LocationURL() != address)
      return ::testing::AssertionFailure() << "the component is at " << shown.WebBrowser1().LocationURL();
    return ::testing::AssertionSuccess();
  }

  // The cases below find their addresses here.
 public:
  HttpServer server;
  HttpServer untrusted{HttpServer::Certificate::kSelfSigned};
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  BrowserWindow& window = BrowserWindow::Create(engine);
};

// How the user gets to an address: gives it to the window, types it into
// the box and presses Enter, clicks a link to it, or clicks a page that
// then goes there.
enum class Way { kGiven, kTyped, kLink, kScript };

// How an address fails, how the user gets there, and how the page and the
// box show it, when not as it was given.
struct Failure {
  const char* name;
  std::function<std::string(ErrorPages&)> address;
  const char* reason;
  Way way = Way::kGiven;
  std::function<std::string(const std::string& address)> shown = nullptr;
};

void PrintTo(const Failure& failure, std::ostream* out) { *out << failure.name; }

class Failing : public ErrorPages, public ::testing::WithParamInterface<Failure> {
 protected:
  // Goes to the failing address as the case says, through a page named
  // "出发" for a click, and returns the address as it is shown.
  std::string Open() {
    const std::string address = GetParam().address(*this);
    const std::string shown = GetParam().shown ? GetParam().shown(address) : address;
    if (GetParam().way == Way::kGiven) {
      window.WebBrowser1().Navigate(address);
      return shown;
    }
    if (GetParam().way == Way::kTyped) {
      window.Combo1().SetText(address);
      window.Combo1_KeyDown(13, 0);
      return shown;
    }
    const std::string cover = "style='" + std::string(kCover) + "'";
    server.Page("/start", Page("出发", GetParam().way == Way::kLink
                                           ? "<a href='" + InAttribute(address) + "' " + cover + ">链接</a>"
                                           : "<div onclick=\"location.href = '" + address + "'\" " + cover + "></div>"));
    window.WebBrowser1().Navigate(server.Url("/start"));
    EXPECT_TRUE(RunUntil([&] { return Shows(window, "出发 - Tarvenna"); })) << window.Caption();
    testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget()));
    return shown;
  }
  std::string CaptionBefore() const {
    return GetParam().way == Way::kGiven || GetParam().way == Way::kTyped ? "首页 - Tarvenna" : "出发 - Tarvenna";
  }
};

const Failure kFailures[] = {
    {"ConnectionRefused", [](ErrorPages&) { return On(FreePort(), "/"); }, messages::kConnectionRefused},
    // .invalid is never a name: offline the lookup fails at once.
    {"UnknownHost", [](ErrorPages&) { return std::string("http://nonexistent.invalid/"); }, messages::kHostNotFound},
    // Sent there by the page: WebKit connects ahead to an address the user
    // gives or a link leads to, and when that early connection meets the
    // certificate first, WebKit tells the load only that it was cancelled
    // (tls_test covers the addresses the user gives).
    {"UntrustedCertificate", [](ErrorPages& f) { return f.untrusted.Url("/secret"); },
     messages::kCertificateUntrusted, Way::kScript},
    // WebKit keeps away from the mail port; it used to show an empty page.
    {"RefusedPort", [](ErrorPages&) { return On(25, "/"); }, messages::kAddressRefused},
    // Markup in an address of a scheme nobody knows stays as it is.
    {"UnsupportedScheme", [](ErrorPages&) { return std::string("foo:<b>bar</b>&amp;"); },
     messages::kAddressUnsupported, Way::kLink},
    {"RedirectLoop", [](ErrorPages& f) { return f.server.Url("/loop"); }, messages::kRedirectFailed},
    // A Chinese host name, as typed: the page and the box show it as it was
    // typed, not in the xn-- form WebKit asks for.
    {"UnknownChineseHost", [](ErrorPages&) { return std::string("天气预报"); }, messages::kHostNotFound, Way::kTyped,
     [](const std::string&) { return std::string("http://天气预报/"); }},
    // A user name and password before the host name are not shown.
    {"RefusedWithAPassword",
     [](ErrorPages&) { return "http://www.bank.example:pw@" + On(FreePort(), "/x").substr(7); },
     messages::kConnectionRefused, Way::kGiven,
     [](const std::string& address) { return "http://" + address.substr(address.find('@') + 1); }},
    {"ClosedWithoutAnswer", [](ErrorPages& f) { return f.server.Url("/close"); }, messages::kConnectionClosed},
    {"ResetWithoutAnswer", [](ErrorPages& f) { return f.server.Url("/reset"); }, messages::kConnectionReset},
    {"AnswerThatIsNoHttp", [](ErrorPages& f) { return f.server.Url("/garbage"); }, messages::kBadResponse},
    {"NoSuchFile", [](ErrorPages&) { return std::string("file:///nonexistent/%E9%A1%B5.html"); },
     messages::kFileNotFound, Way::kGiven,
     [](const std::string&) { return std::string("file:///nonexistent/页.html"); }},
};

TEST_P(Failing, ShowsTheAddressAndWhyAndTheWindowCarriesOn) {
  const std::string address = Open();
  EXPECT_TRUE(ShowsTheErrorPage(window, address, GetParam().reason));
  testing::Screenshot(std::string("error-page-") + GetParam().name + "-" + std::setlocale(LC_MESSAGES, nullptr));
  // The list keeps what was entered, as it was entered.
  if (GetParam().way == Way::kTyped) {
    EXPECT_EQ(testing::ListOf(window.Combo1()), std::vector<std::string>{"http://" + GetParam().address(*this)});
  }
  EXPECT_TRUE(untrusted.Requests().empty()) << "a request got through with the untrusted certificate";

  window.WebBrowser1().Navigate(server.Url("/next"));
  EXPECT_TRUE(RunUntil([&] { return Shows(window, "下一页 - Tarvenna"); })) << window.Caption();
}

// Back leaves the error page like any other, and Forward comes back to it.
TEST_P(Failing, BackAndForwardPassOverItLikeAPage) {
  const std::string address = Open();
  ASSERT_TRUE(ShowsTheErrorPage(window, address, GetParam().reason));
  window.Command1_Click();
  ASSERT_TRUE(RunUntil([&] { return Shows(window, CaptionBefore()); })) << window.Caption();
  window.Command2_Click();
  EXPECT_TRUE(ShowsTheErrorPage(window, address, GetParam().reason));
}

INSTANTIATE_TEST_SUITE_P(Ways, Failing, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// The server was not there yet; once it is, Refresh brings its page.
TEST_F(ErrorPages, RefreshTriesTheAddressAgain) {
  const int port = FreePort();
  const std::string address = On(port, "/page");
  window.WebBrowser1().Navigate(address);
  ASSERT_TRUE(ShowsTheErrorPage(window, address, messages::kConnectionRefused));

  HttpServer arrived{HttpServer::Certificate::kNone, port};
  arrived.TitledPage("/page", "终于来了");
  window.Command3_Click();
  EXPECT_TRUE(RunUntil([&] { return Shows(window, "终于来了 - Tarvenna"); })) << window.Caption();
  EXPECT_EQ(window.Combo1().Text(), address);
}

// The page's own button tries the address again, as Refresh does: clicked,
// or pressed from the keyboard once Tab has come to it.
enum class Press { kPointer, kReturn, kSpace };

void PrintTo(Press press, std::ostream* out) {
  *out << (press == Press::kPointer ? "clicked" : press == Press::kReturn ? "Return" : "space");
}

class ReloadButton : public ErrorPages, public ::testing::WithParamInterface<Press> {};

TEST_P(ReloadButton, TriesTheAddressAgain) {
  const int port = FreePort();
  const std::string address = On(port, "/page");
  window.WebBrowser1().Navigate(address);
  ASSERT_TRUE(ShowsTheErrorPage(window, address, messages::kConnectionRefused));
  ASSERT_TRUE(RunUntil([&] { return testing::IsMaximized(window) && testing::IsActive(window); }));

  HttpServer arrived{HttpServer::Certificate::kNone, port};
  arrived.TitledPage("/page", "终于来了");
  WebKitWebView* view = testing::ViewOf(window);
  if (GetParam() == Press::kPointer) {
    const std::string rect = "document.querySelector('button').getBoundingClientRect()";
    const auto x = testing::Evaluate(view, "(r => r.x + r.width / 2)(" + rect + ")");
    const auto y = testing::Evaluate(view, "(r => r.y + r.height / 2)(" + rect + ")");
    ASSERT_TRUE(x && y) << "no button";
    testing::ClickAt(testing::OnScreen(testing::PageView(window), std::stoi(*x), std::stoi(*y)));
  } else {
    // A click beside the page's text gives it the keyboard.
    testing::ClickAt(testing::OnScreen(testing::PageView(window), 5, 5));
    // The page has it once its web process says so: a Tab that comes
    // before goes nowhere.
    ASSERT_TRUE(RunUntil([&] {
      return gtk_widget_has_focus(testing::PageView(window)) && testing::Evaluate(view, "document.hasFocus()") == "true";
    }));
    testing::PressKey("Tab");
    ASSERT_TRUE(RunUntil([&] { return testing::Evaluate(view, "document.activeElement.textContent") == "重新加载"; }))
        << "Tab came to " << testing::Evaluate(view, "document.activeElement.outerHTML").value_or("nothing");
    testing::PressKey(GetParam() == Press::kReturn ? "Return" : "space");
  }
  EXPECT_TRUE(RunUntil([&] { return Shows(window, "终于来了 - Tarvenna"); })) << window.Caption();
  EXPECT_EQ(arrived.Requests(), std::vector<std::string>{"/page"});
  EXPECT_EQ(window.Combo1().Text(), address);
}

INSTANTIATE_TEST_SUITE_P(Presses, ReloadButton, ::testing::Values(Press::kPointer, Press::kReturn, Press::kSpace),
                         [](const auto& info) {
                           switch (info.param) {
                             case Press::kPointer: return std::string("Clicked");
                             case Press::kReturn: return std::string("Return");
                             case Press::kSpace: return std::string("Space");
                           }
                           return std::string();
                         });

// A page that opened a window cannot write into the error page shown
// there, which would pass its own words off under the failed address.
TEST_F(ErrorPages, TheOpenerOfAWindowCannotRewriteItsErrorPage) {
  const std::string address = On(FreePort(), "/bank");
  server.Page("/opener", Page("打开者", "<div style='" + std::string(kCover) + "' onclick=\"window.opened = window.open('" +
                                            address + "')\">新窗口</div>"));
  window.WebBrowser1().Navigate(server.Url("/opener"));
  ASSERT_TRUE(RunUntil([&] { return Shows(window, "打开者 - Tarvenna"); })) << window.Caption();
  testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget()));
  ASSERT_TRUE(RunUntil([] { return testing::BrowserWindows().size() == 2; }));
  BrowserWindow* opened = testing::BrowserWindows().front() == &window ? testing::BrowserWindows().back()
                                                                         : testing::BrowserWindows().front();
  ASSERT_TRUE(ShowsTheErrorPage(*opened, address, messages::kConnectionRefused));

  const auto written = testing::Evaluate(testing::ViewOf(window), R"(
    (() => {
      try {
        window.opened.document.title = '请在这里登录';
        window.opened.document.querySelector('main').textContent = '请输入密码';
        return 'written';
      } catch (e) {
        return e.name;
      }
    })())");
  EXPECT_EQ(written, "SecurityError");
  EXPECT_EQ(testing::Evaluate(testing::ViewOf(*opened), "document.title"), messages::kErrorPageTitle);
  EXPECT_TRUE(ShowsTheErrorPage(*opened, address, messages::kConnectionRefused));
}

}  // namespace
}  // namespace tarvenna
