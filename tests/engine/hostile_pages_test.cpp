// Pages and servers that misbehave on purpose: a click that opens windows
// in a loop, a title of a megabyte, a page that never ends, connections
// reset or cut short, a page that eats memory until its web process dies.
// None takes the browser down, and the same window loads the next page.

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include "base/g_connection.h"
#include "engine/page/messages.h"
#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/processes.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/widgets.h"

namespace tarvenna {
namespace {

using namespace std::chrono_literals;
using testing::RunUntil;
using testing::Shows;
using window::BrowserWindow;

using testing::Page;

using testing::kCover;

// A server on 127.0.0.1 that answers every connection in one broken way:
// it resets it at once, or sends the start of a page that says it is far
// longer and then hangs up.
class BrokenServer {
 public:
  enum class Way { kReset, kTruncated };

  explicit BrokenServer(Way way) : way_(way), service_(g_socket_service_new()) {
    GError* error = nullptr;
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* any_port = g_inet_socket_address_new(loopback, 0);
    GSocketAddress* bound = nullptr;
    g_socket_listener_add_address(G_SOCKET_LISTENER(service_), any_port, G_SOCKET_TYPE_STREAM,
                                  G_SOCKET_PROTOCOL_TCP, nullptr, &bound, &error);
    if (error) throw std::runtime_error(error->message);
    port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    g_object_unref(bound);
    g_object_unref(any_port);
    g_object_unref(loopback);
    g_signal_connect(service_, "incoming", G_CALLBACK(Incoming), this);
    g_socket_service_start(service_);
  }
  ~BrokenServer() {
    g_signal_handlers_disconnect_by_data(service_, this);
    g_socket_service_stop(service_);
    g_socket_listener_close(G_SOCKET_LISTENER(service_));
    g_object_unref(service_);
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int connections = 0;

 private:
  struct Reading {
    GSocketConnection* connection;
    char buffer[4096];
  };

  static gboolean Incoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer self) {
    auto* server = static_cast<BrokenServer*>(self);
    ++server->connections;
    if (server->way_ == Way::kReset) {
      // Closing with a zero linger sends a reset instead of an orderly end.
      const linger reset{1, 0};
      GSocket* socket = g_socket_connection_get_socket(connection);
      setsockopt(g_socket_get_fd(socket), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
      return TRUE;
    }
    auto* reading = new Reading{G_SOCKET_CONNECTION(g_object_ref(connection)), {}};
    g_input_stream_read_async(g_io_stream_get_input_stream(G_IO_STREAM(connection)), reading->buffer,
                              sizeof reading->buffer, G_PRIORITY_DEFAULT, nullptr, Requested, reading);
    return TRUE;
  }

  // The request has come: a promise of 100,000 bytes, a few hundred of
  // them, and the end of the connection.
  static void Requested(GObject* stream, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Reading> reading(static_cast<Reading*>(data));
    g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr);
    const std::string body = "<!DOCTYPE html><html><head><meta charset=utf-8><title>截断</title></head><body><p>";
    const std::string response =
        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 100000\r\n\r\n" + body;
    g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(reading->connection)), response.data(),
                              response.size(), nullptr, nullptr, nullptr);
    g_io_stream_close(G_IO_STREAM(reading->connection), nullptr, nullptr);
    g_object_unref(reading->connection);
  }

  Way way_;
  GSocketService* service_;
  int port_ = 0;
};

// A text property of a window's X window, as the X server holds it.
std::string XProperty(BrowserWindow& window, const char* name) {
  GdkAtom type;
  gint format = 0, length = 0;
  guchar* data = nullptr;
  std::string text;
  if (gdk_property_get(testing::GdkWindowOf(window), gdk_atom_intern(name, FALSE), GDK_NONE, 0, 1L << 24, FALSE,
                       &type, &format, &length, &data)) {
    if (format == 8) text.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    g_free(data);
  }
  return text;
}

class Hostile : public ::testing::Test {
 protected:
  void SetUp() override {
    server.TitledPage("/home", "首页");
    server.TitledPage("/next", "下一页");
    window.Show();
    ASSERT_TRUE(RunUntil([&] { return Shows(window, "首页 - Tarvenna"); })) << window.Caption();
  }
  void TearDown() override { EXPECT_TRUE(testing::CloseAll()); }

  // The window is as usable as before: the next page loads as usual.
  void LoadsTheNextPage(BrowserWindow& which) {
    which.WebBrowser1().Navigate(server.Url("/next"));
    EXPECT_TRUE(RunUntil([&] { return Shows(which, "下一页 - Tarvenna"); })) << which.Caption().substr(0, 200);
  }

  testing::HttpServer server;
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  BrowserWindow& window = BrowserWindow::Create(engine);
};

// One click, fifty window.open calls: WebKit lets one click open all of
// them (in WebKitGTK 2.50, two hundred calls opened two hundred windows,
// with some 7 GB in the web process); the browser opens the first and
// tells the page no for the others. What opens is a whole browser window
// that closes and frees itself, and the first window goes on working.
TEST_F(Hostile, AClickThatOpensWindowsInALoop) {
#if defined(__SANITIZE_ADDRESS__)
  // Fifty whole windows under AddressSanitizer take longer than the test's
  // deadlines on a small machine; ten still make a loop.
  constexpr int kCalls = 10;
#else
  constexpr int kCalls = 50;
#endif
  server.TitledPage("/opened", "弹出");
  // The page keeps count of the windows it got: window.open gives nothing
  // for a window the browser did not open.
  server.Page("/loop", Page("循环", "<div onclick=\"let got = 0; for (let i = 0; i < " + std::to_string(kCalls) +
                                        "; ++i) if (window.open('/opened')) ++got; window.got = got\" style='" +
                                        kCover + "'>点击</div>"));
  window.WebBrowser1().Navigate(server.Url("/loop"));
  ASSERT_TRUE(RunUntil([&] { return Shows(window, "循环 - Tarvenna"); }));

  // What the web processes take, all these pages together; and whether the
  // engine ends the opener's process, which holds every page opened.
  long peak_kb = 0;
  base::MainLoopCallback sampling;
  sampling.After(100ms, [&] {
    long kb = 0;
    for (pid_t pid : testing::WebProcesses()) kb += testing::ResidentKbOf(pid);
    peak_kb = std::max(peak_kb, kb);
    return true;
  });
  int ended = -1;
  g_signal_connect(testing::ViewOf(window), "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason why, gpointer out) {
                     *static_cast<int*>(out) = why;
                   }),
                   &ended);

  testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget()));
  // The engine opens each window before window.open returns, so once the
  // page tells how many it got, every one of them is there. Until the loop
  // is over the page answers nothing. Its web process may be ended for the
  // memory the pages take before it can tell; the windows opened till then
  // are all there are.
  std::optional<std::string> got;
  ASSERT_TRUE(RunUntil([&] {
    got = testing::Evaluate(testing::ViewOf(window), "String(window.got ?? '')");
    return (got && !got->empty()) || ended == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT;
  }, 60s)) << "the page never told how many windows it got";
  std::vector<BrowserWindow*> opened;
  for (BrowserWindow* w : testing::BrowserWindows())
    if (w != &window) opened.push_back(w);
  ASSERT_GE(opened.size(), 1u);
  if (got && !got->empty()) {
    EXPECT_EQ(std::to_string(opened.size()), *got) << "windows the page got";
  }

  // Each shows its page; unless on a small machine the pages together took
  // more memory than the engine allows one process, and it ended that
  // process: then each window says so, at its page's address, and that it
  // is done.
  const auto shown = [](BrowserWindow* w) { return Shows(*w, "弹出 - Tarvenna"); };
  const auto lost = [&](BrowserWindow* w) {
    return ended == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT && w->StatusBar1().Text() == "下载完成" &&
           Shows(*w, "此网页占用内存过多，已被停止 - Tarvenna") &&
           w->WebBrowser1().LocationURL() == server.Url("/opened");
  };
  RunUntil([&] { return std::all_of(opened.begin(), opened.end(), [&](auto* w) { return shown(w) || lost(w); }); },
           60s);
  sampling.Cancel();
  g_signal_handlers_disconnect_by_data(testing::ViewOf(window), &ended);
  const auto showing = std::count_if(opened.begin(), opened.end(), shown);
  std::cout << "[ window.open loop ] one click, " << kCalls << " calls: " << opened.size() << " windows opened, "
            << showing << " showing their page; web processes peaked at " << peak_kb / 1024 << " MB\n";
  RecordProperty("windows_opened_by_the_loop", static_cast<int>(opened.size()));
  EXPECT_TRUE(ended == -1 || ended == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) << "web process ended: " << ended;
  for (BrowserWindow* w : opened)
    EXPECT_TRUE(shown(w) || lost(w)) << w->Caption() << " | " << w->StatusBar1().Text();

  // Each window closes and frees itself.
  int freed = 0;
  for (BrowserWindow* w : opened) testing::CountDestroyed(*w, &freed);
  for (BrowserWindow* w : opened) w->Close();
  EXPECT_TRUE(RunUntil([&] { return freed == static_cast<int>(opened.size()); }))
      << freed << " of " << opened.size() << " freed";
  EXPECT_EQ(testing::BrowserWindows(), std::vector<BrowserWindow*>{&window});
  LoadsTheNextPage(window);
}

// A title of a megabyte: the engine passes on its beginning, which becomes
// the caption, in GTK and on the X window the window manager reads.
TEST_F(Hostile, APageWithAMegabyteTitle) {
  std::string title;
  while (title.size() < (1u << 20)) title += "很长的标题 long title ";
  server.Page("/huge", Page(title, "<p>大</p>"));
  const auto start = std::chrono::steady_clock::now();
  window.WebBrowser1().Navigate(server.Url("/huge"));
  std::string name;
  ASSERT_TRUE(RunUntil([&] {
    name = window.WebBrowser1().LocationName();
    return name.size() > 100 && Shows(window, name + " - Tarvenna");
  })) << window.Caption().substr(0, 200);
  const auto captioned = std::chrono::steady_clock::now();
  EXPECT_EQ(title.compare(0, name.size(), name), 0) << "the caption is not the title's beginning";

  // What the X server holds for the window, and what the window manager
  // makes of it.
  const std::string caption = name + " - Tarvenna";
  EXPECT_EQ(XProperty(window, "_NET_WM_NAME"), caption);
  EXPECT_TRUE(RunUntil([&] { return XProperty(window, "_NET_WM_VISIBLE_NAME") == caption; }))
      << XProperty(window, "_NET_WM_VISIBLE_NAME").substr(0, 200);
  std::cout << "[ huge title ] a title of " << title.size() << " bytes (" << g_utf8_strlen(title.c_str(), -1)
            << " characters) shows as " << g_utf8_strlen(name.c_str(), -1) << " characters, captioned after "
            << std::chrono::duration_cast<std::chrono::milliseconds>(captioned - start).count() << " ms\n";
  LoadsTheNextPage(window);
}

// A page that never finishes: the window says it is loading until Stop.
TEST_F(Hostile, APageThatNeverFinishesEndsWithStop) {
  server.StalledPage("/stalled");
  window.WebBrowser1().Navigate(server.Url("/stalled"));
  ASSERT_TRUE(RunUntil([&] {
    const auto& asked = server.Requests();
    return std::find(asked.begin(), asked.end(), "/stalled") != asked.end();
  }));
  testing::RunFor(1s);
  EXPECT_EQ(window.StatusBar1().Text(), "正在下载....");
  window.Command4_Click();
  EXPECT_TRUE(RunUntil([&] { return window.StatusBar1().Text() == "下载完成"; }));
  LoadsTheNextPage(window);
}

// A page that takes memory without end. WebKit measures its web process
// twice a second; past the limit the engine sets, the process is ended, only
// its page goes, and the window says why, at the page's address. The limit
// is low here, and the page stops by itself at 2 GB should the engine fail
// to end it.
TEST(HostileMemory, APageThatEatsMemoryIsStoppedAloneAndTheWindowSaysWhy) {
#if defined(__SANITIZE_ADDRESS__)
  // Recording a whole stack for every allocation slows the browser's own
  // process so much that the page never grows to the limit in time; the
  // web process that is ended here is not instrumented anyway.
  GTEST_SKIP() << "not under AddressSanitizer";
#endif
  testing::HttpServer server;
  server.TitledPage("/home", "首页");
  server.TitledPage("/next", "下一页");
  server.Page("/hog", Page("吃内存", R"(<script>
    const kept = [];
    function grow() {
      if (kept.length >= 32) return;
      const block = new Float64Array(1 << 23);  // 64 MB, every page of it touched
      block.fill(1.5);
      kept.push(block);
      setTimeout(grow, 20);
    }
    grow();
  </script>)"));
  engine::EngineSettings settings{server.Url("/home")};
  settings.web_memory_limit_mb = 400;
  engine::WebKitEngine engine{settings};
  BrowserWindow& window = BrowserWindow::Create(engine);
  window.Show();
  ASSERT_TRUE(RunUntil([&] { return Shows(window, "首页 - Tarvenna"); })) << window.Caption();

  int reason = -1;
  g_signal_connect(testing::ViewOf(window), "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason why, gpointer out) {
                     *static_cast<int*>(out) = why;
                   }),
                   &reason);
  const auto start = std::chrono::steady_clock::now();
  long peak_kb = 0;
  window.WebBrowser1().Navigate(server.Url("/hog"));
  const bool ended = RunUntil([&] {
    long kb = 0;
    for (pid_t pid : testing::WebProcesses()) kb += testing::ResidentKbOf(pid);
    peak_kb = std::max(peak_kb, kb);
    return reason >= 0;
  }, 30s);
  std::cout << "[ memory eater ] web process " << (ended ? "ended" : "still alive") << " after "
            << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()
            << " ms, web processes peaked at " << peak_kb / 1024 << " MB\n";
  ASSERT_TRUE(ended) << "the web process was not ended within 30 s";
  EXPECT_EQ(reason, WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT);
  g_signal_handlers_disconnect_by_data(testing::ViewOf(window), &reason);

  const std::string stopped = "此网页占用内存过多，已被停止";
  const std::string address = server.Url("/hog");
  EXPECT_TRUE(RunUntil([&] { return Shows(window, stopped + " - Tarvenna"); })) << window.Caption();
  testing::Screenshot("stopped-for-memory");
  WebKitWebView* view = testing::ViewOf(window);
  EXPECT_EQ(testing::Evaluate(view, "document.querySelector('h1').textContent"), stopped);
  EXPECT_EQ(testing::Evaluate(view, "document.querySelector('.address').textContent"), address);
  EXPECT_TRUE(testing::SaysOnlyChinese(testing::Evaluate(view, "document.body.innerText").value_or(""), address));
  EXPECT_EQ(window.Combo1().Text(), address);
  EXPECT_EQ(window.WebBrowser1().LocationURL(), address);

  // The window is still there and loads the next page in a new process.
  EXPECT_EQ(testing::BrowserWindows(), std::vector<BrowserWindow*>{&window});
  window.WebBrowser1().Navigate(server.Url("/next"));
  EXPECT_TRUE(RunUntil([&] { return Shows(window, "下一页 - Tarvenna"); })) << window.Caption();
  EXPECT_TRUE(testing::CloseAll());
}

// A server that breaks the connection: the engine shows its error page,
// also in place of what little of a cut-short page came, and the window
// carries on.
class BrokenConnection : public Hostile, public ::testing::WithParamInterface<BrokenServer::Way> {};

TEST_P(BrokenConnection, EndsTheLoadAndTheWindowCarriesOn) {
  BrokenServer broken(GetParam());
  const std::string address = broken.Url("/page");
  window.WebBrowser1().Navigate(address);
  const std::string error_caption = std::string(engine::messages::kErrorPageTitle) + " - Tarvenna";
  std::optional<std::string> named, detail;
  EXPECT_TRUE(RunUntil([&] {
    if (!Shows(window, error_caption)) return false;
    named = testing::Evaluate(testing::ViewOf(window), "document.querySelector('.address').textContent");
    detail = testing::Evaluate(testing::ViewOf(window), "document.querySelector('.detail').textContent");
    return named == address;
  })) << "caption: " << window.Caption() << "; page names: " << named.value_or("(no answer)");
  EXPECT_EQ(window.Combo1().Text(), address);
  EXPECT_GE(broken.connections, 1);
  std::cout << "[ broken server ] " << broken.connections << " connection(s); engine says: "
            << detail.value_or("(no answer)") << "\n";
  LoadsTheNextPage(window);
}

INSTANTIATE_TEST_SUITE_P(Ways, BrokenConnection,
                         ::testing::Values(BrokenServer::Way::kReset, BrokenServer::Way::kTruncated),
                         [](const auto& info) {
                           return std::string(info.param == BrokenServer::Way::kReset ? "Reset" : "Truncated");
                         });

}  // namespace
}  // namespace tarvenna
