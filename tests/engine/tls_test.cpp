// A server on 127.0.0.1 with a certificate nobody vouches for: the engine
// refuses it with its error page, however the user asks for it, and no
// part of the server's page ever shows.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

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

// An HTTPS server with the self-signed certificate of tests/fixtures/tls,
// serving one page under a title of its own.
class HttpsServer {
 public:
  HttpsServer() {
    const std::string fixtures = std::string(std::getenv("TARVENNA_SOURCE_DIR")) + "/tests/fixtures/tls/";
    GError* error = nullptr;
    GTlsCertificate* certificate = g_tls_certificate_new_from_files(
        (fixtures + "127.0.0.1.pem").c_str(), (fixtures + "127.0.0.1.key").c_str(), &error);
    if (!certificate) throw std::runtime_error(error->message);
    server_ = soup_server_new("tls-certificate", certificate, nullptr);
    g_object_unref(certificate);
    if (!soup_server_listen_local(server_, 0,
                                  static_cast<SoupServerListenOptions>(SOUP_SERVER_LISTEN_IPV4_ONLY |
                                                                       SOUP_SERVER_LISTEN_HTTPS),
                                  &error))
      throw std::runtime_error(error->message);
    GSList* uris = soup_server_get_uris(server_);
    port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    soup_server_add_handler(server_, nullptr, Serve, this, nullptr);
  }
  ~HttpsServer() {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }

  std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
  int served = 0;

 private:
  static void Serve(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer self) {
    ++static_cast<HttpsServer*>(self)->served;
    const std::string page = std::string("<!DOCTYPE html><html><head><meta charset=utf-8><title>") + kSecretTitle +
                             "</title></head><body>" + kSecretTitle + "</body></html>";
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_COPY, page.data(),
                                     page.size());
  }

  SoupServer* server_;
  int port_ = 0;
};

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
  HttpsServer https;
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  BrowserWindow& window = BrowserWindow::Create(engine);

  // Every caption the window ever shows, and what the engine says.
  std::vector<std::string> captions;
  window.property_title().signal_changed().connect([&] { captions.push_back(window.get_title()); });
  std::string failure;
  g_signal_connect(testing::ViewOf(window), "load-failed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, char*, GError* error, gpointer out) -> gboolean {
                     *static_cast<std::string*>(out) = error->message;
                     return FALSE;
                   }),
                   &failure);
  window.Show();
  ASSERT_TRUE(RunUntil([&] { return Shows(window, "首页 - Tarvenna"); })) << window.get_title();

  // Asked for it, then asked again through Refresh.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt == 0 ? GetParam().name : "Refresh");
    failure.clear();
    if (attempt == 0)
      GetParam().ask(window, https.Url("/secret"));
    else
      window.Command3_Click();
    std::optional<std::string> shown;
    EXPECT_TRUE(RunUntil([&] {
      shown = testing::Evaluate(testing::ViewOf(window), "document.body ? document.body.innerText : ''");
      return window.StatusBar1().Text() == "下载完成" && !failure.empty() && shown == failure;
    })) << "engine error: " << failure << "; page: " << shown.value_or("(no answer)");
    EXPECT_EQ(window.get_title(), https.Url("/secret") + " - Tarvenna");
  }
  std::cout << "[ tls ] the engine says: " << failure << "\n";

  EXPECT_EQ(https.served, 0) << "a request got through to the server";
  EXPECT_NE(FetchTrusting(https.Url("/secret")).find(kSecretTitle), std::string::npos)
      << "the server does not serve its page at all";
  EXPECT_EQ(https.served, 1);
  for (const std::string& caption : captions) EXPECT_EQ(caption.find(kSecretTitle), std::string::npos) << caption;
  g_signal_handlers_disconnect_by_data(testing::ViewOf(window), &failure);

  // The window carries on with other pages.
  window.WebBrowser1().Navigate(server.Url("/next"));
  EXPECT_TRUE(RunUntil([&] { return Shows(window, "下一页 - Tarvenna"); })) << window.get_title();
  EXPECT_TRUE(testing::CloseAll());
}

INSTANTIATE_TEST_SUITE_P(Ways, Tls, ::testing::ValuesIn(kWays),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvenna
