// Pages that cannot be opened: in their place the engine shows a page of
// its own, in Chinese, that names the address and the reason, and the
// window keeps the failed address in its box, so Refresh tries it again.
// Real windows on the real engine; every address fails without a network.

#include <gtest/gtest.h>

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "engine/page/messages.h"
#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"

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

class ErrorPages : public ::testing::Test {
 protected:
  void SetUp() override {
    server.TitledPage("/home", "首页");
    server.TitledPage("/next", "下一页");
    server.Handle("/loop", [](SoupServerMessage* message) {
      soup_server_message_set_redirect(message, SOUP_STATUS_FOUND, "/loop");
    });
    window.Show();
    ASSERT_TRUE(RunUntil([&] { return Shows(window, "首页 - Tarvenna"); })) << window.Caption();
  }
  void TearDown() override { EXPECT_TRUE(testing::CloseAll()); }

  // The window has come to the error page for address, and the page says
  // why: the address exactly as it is, nothing in it read as markup.
  static ::testing::AssertionResult ShowsTheErrorPage(BrowserWindow& shown, const std::string& address,
                                                      const char* reason) {
    if (!RunUntil([&] { return Shows(shown, kErrorCaption); }))
      return ::testing::AssertionFailure() << "the window shows " << shown.Caption();
    WebKitWebView* view = testing::ViewOf(shown);
    const auto named = testing::Evaluate(view, "document.querySelector('.address').textContent");
    const auto text = testing::Evaluate(view, "document.body.innerText");
    const auto elements = testing::Evaluate(view, "document.querySelectorAll('main *').length");
    if (named != address)
      return ::testing::AssertionFailure() << "the page names " << named.value_or("(no answer)");
    if (!text || text->find(reason) == std::string::npos)
      return ::testing::AssertionFailure() << "the page says " << text.value_or("(no answer)");
    if (elements != "6") return ::testing::AssertionFailure() << elements.value_or("?") << " elements in the page";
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

// How the user gets to an address: gives it to the window, clicks a link
// to it, or clicks a page that then goes there.
enum class Way { kGiven, kLink, kScript };

// How an address fails, and how the user gets there.
struct Failure {
  const char* name;
  std::function<std::string(ErrorPages&)> address;
  const char* reason;
  Way way = Way::kGiven;
};

void PrintTo(const Failure& failure, std::ostream* out) { *out << failure.name; }

class Failing : public ErrorPages, public ::testing::WithParamInterface<Failure> {
 protected:
  // Goes to the failing address as the case says, through a page named
  // "出发" for a click, and returns the address.
  std::string Open() {
    const std::string address = GetParam().address(*this);
    if (GetParam().way == Way::kGiven) {
      window.WebBrowser1().Navigate(address);
      return address;
    }
    const std::string cover = "style='" + std::string(kCover) + "'";
    server.Page("/start", Page("出发", GetParam().way == Way::kLink
                                           ? "<a href='" + InAttribute(address) + "' " + cover + ">链接</a>"
                                           : "<div onclick=\"location.href = '" + address + "'\" " + cover + "></div>"));
    window.WebBrowser1().Navigate(server.Url("/start"));
    EXPECT_TRUE(RunUntil([&] { return Shows(window, "出发 - Tarvenna"); })) << window.Caption();
    testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget()));
    return address;
  }
  std::string CaptionBefore() const { return GetParam().way == Way::kGiven ? "首页 - Tarvenna" : "出发 - Tarvenna"; }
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
};

TEST_P(Failing, ShowsTheAddressAndWhyAndTheWindowCarriesOn) {
  const std::string address = Open();
  EXPECT_TRUE(ShowsTheErrorPage(window, address, GetParam().reason));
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
