// A server on 127.0.0.1 with a certificate nobody vouches for: the engine
// refuses it with its error page, however the user asks for it, and no
// part of the server's page ever shows.

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "base/g_connection.h"
#include "engine/page/messages.h"
#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"

namespace tarvenna {
namespace {

using testing::RunUntil;
using testing::Shows;
using window::BrowserWindow;

constexpr const char* kSecretTitle = "不该出现的页面";

// What the server sends a client that takes its certificate as it is; "" when
// nothing came. The engine's refusal is then its own, not a broken server.
std::string FetchTrusting(const std::string& url) {
  SoupSession* session = soup_session_new();
  SoupMessage* message = soup_message_new("GET", url.c_str());
  g_signal_connect(message, "accept-certificate",
                   G_CALLBACK(+[](SoupMessage*, GTlsCertificate*, GTlsCertificateFlags) { return TRUE; }), nullptr);
  struct Result {
    bool done = false;
    std::string body;
  } result;
  soup_session_send_and_read_async(
      session, message, G_PRIORITY_DEFAULT, nullptr,
      +[](GObject* source, GAsyncResult* async, gpointer data) {
        auto* out = static_cast<Result*>(data);
        if (GBytes* bytes = soup_session_send_and_read_finish(SOUP_SESSION(source), async, nullptr)) {
          gsize size = 0;
          const char* body = static_cast<const char*>(g_bytes_get_data(bytes, &size));
          out->body.assign(body, size);
          g_bytes_unref(bytes);
        }
        out->done = true;
      },
      &result);
  RunUntil([&] { return result.done; });
  g_object_unref(message);
  g_object_unref(session);
  return result.body;
}

// The ways a user asks for the page once more.
struct Way {
  const char* name;
  std::function<void(BrowserWindow&, const std::string& url)> ask;
};

void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

const Way kWays[] = {
    {"Navigate", [](BrowserWindow& w, const std::string& url) { w.WebBrowser1().Navigate(url); }},
    {"EnterInTheBox",
     [](BrowserWindow& w, const std::string& url) {
       w.Combo1().SetText(url);
       w.Combo1_KeyDown(13, 0);
     }},
    {"GoButton",
     [](BrowserWindow& w, const std::string& url) {
       w.Combo1().SetText(url);
       w.Command6_Click();
     }},
};

class Tls : public ::testing::TestWithParam<Way> {};

TEST_P(Tls, ASelfSignedServerIsRefusedWithTheEnginesErrorPage) {
  testing::HttpServer server;
  server.TitledPage("/home", "首页");
  server.TitledPage("/next", "下一页");
  testing::HttpServer https{testing::HttpServer::Certificate::kSelfSigned};
  https.TitledPage("/secret", kSecretTitle);
  const std::string secret = https.Url("/secret");
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  BrowserWindow& window = BrowserWindow::Create(engine);

  // Every caption the window ever shows, and each load it begins.
  std::vector<std::string> captions;
  base::SignalConnection retitled(window.widget(), "notify::title",
                                  G_CALLBACK(+[](GtkWindow* shown, GParamSpec*, gpointer captions) {
                                    const char* title = gtk_window_get_title(shown);
                                    static_cast<std::vector<std::string>*>(captions)->push_back(title ? title : "");
                                  }),
                                  &captions, G_CONNECT_AFTER);
  int begun = 0;
  window.WebBrowser1().DownloadBegin.Connect([&] { ++begun; });
  window.Show();
  ASSERT_TRUE(RunUntil([&] { return Shows(window, "首页 - Tarvenna"); })) << window.Caption();

  // Asked for it, then asked again through Refresh.
  const std::string error_caption = std::string(engine::messages::kErrorPageTitle) + " - Tarvenna";
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt == 0 ? GetParam().name : "Refresh");
    const int begun_before = begun;
    if (attempt == 0)
      GetParam().ask(window, secret);
    else
      window.Command3_Click();
    std::optional<std::string> shown;
    EXPECT_TRUE(RunUntil([&] {
      if (begun == begun_before || !Shows(window, error_caption)) return false;
      shown = testing::Evaluate(testing::ViewOf(window), "document.body.innerText");
      return shown && shown->find(secret) != std::string::npos;
    })) << "caption: " << window.Caption() << "; page: " << shown.value_or("(no answer)");
    EXPECT_EQ(window.Combo1().Text(), secret);
    // In Chinese only, whatever WebKit said.
    EXPECT_TRUE(testing::SaysOnlyChinese(shown.value_or(""), secret));
    // WebKit also connects to an address the user gives ahead of loading
    // it; when that connection meets the certificate first, WebKit at times
    // tells the load only that its connection was cancelled, and the page
    // says that no secure connection could be made.
    const bool named = shown && shown->find(engine::messages::kCertificateUntrusted) != std::string::npos;
    const bool secure = shown && shown->find(engine::messages::kSecureConnectionFailed) != std::string::npos;
    EXPECT_TRUE(named || secure) << "the page says " << shown.value_or("(no answer)");
    std::cout << "[ tls ] the page says " << (named ? "the certificate is untrusted" : "no secure connection") << "\n";
  }

  EXPECT_TRUE(https.Requests().empty()) << "a request got through to the server";
  EXPECT_NE(FetchTrusting(secret).find(kSecretTitle), std::string::npos)
      << "the server does not serve its page at all";
  EXPECT_EQ(https.Requests().size(), 1u);
  for (const std::string& caption : captions) EXPECT_EQ(caption.find(kSecretTitle), std::string::npos) << caption;

  // The window carries on with other pages.
  window.WebBrowser1().Navigate(server.Url("/next"));
  EXPECT_TRUE(RunUntil([&] { return Shows(window, "下一页 - Tarvenna"); })) << window.Caption();
  EXPECT_TRUE(testing::CloseAll());
}

INSTANTIATE_TEST_SUITE_P(Ways, Tls, ::testing::ValuesIn(kWays),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvenna
