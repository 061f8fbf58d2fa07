// The browser keeps nothing: after pages that set cookies and fill every
// kind of web storage, and after the bundled home page, nothing new is in
// the home directory or the user's data, cache, config and state
// directories; and a second engine in the same process knows nothing of
// the first one's cookies and storage.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <glib.h>
#include <libsoup/soup.h>

#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/disk_snapshot.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"

namespace tarvenna {
namespace {

namespace fs = std::filesystem;
using testing::RunUntil;
using testing::Shows;
using window::BrowserWindow;

using testing::Snapshot;
using testing::Written;

// Everything under the places a browser could write to.
Snapshot Take() {
  return testing::TakeSnapshot({g_get_home_dir(), g_get_user_data_dir(), g_get_user_cache_dir(),
                                g_get_user_config_dir(), g_get_user_state_dir()});
}

// A page that stores something in every way a page can, and one that
// tells in its title what it finds of it.
constexpr const char* kStore = R"(<!DOCTYPE html><meta charset=utf-8><title>写入中</title><script>
  document.cookie = 'script=1; max-age=31536000; path=/';
  localStorage.setItem('kept', 'local');
  sessionStorage.setItem('kept', 'session');
  const opening = indexedDB.open('tarvenna-test', 1);
  opening.onupgradeneeded = () => opening.result.createObjectStore('things');
  opening.onsuccess = () => {
    const writing = opening.result.transaction('things', 'readwrite');
    writing.objectStore('things').put('indexed', 'kept');
    writing.oncomplete = () => { opening.result.close(); document.title = '已写入'; };
  };
  opening.onerror = () => { document.title = '写入失败'; };
</script>)";

constexpr const char* kCheck = R"(<!DOCTYPE html><meta charset=utf-8><title>查看中</title><script>
  const found = [];
  if (document.cookie.includes('server=1')) found.push('server-cookie');
  if (document.cookie.includes('script=1')) found.push('script-cookie');
  if (localStorage.getItem('kept')) found.push('local');
  indexedDB.databases().then(databases => {
    if (databases.some(d => d.name === 'tarvenna-test')) found.push('indexed');
    document.title = '找到:' + found.join(',');
  });
</script>)";

class WritesNothing : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Handle("/store", [](SoupServerMessage* message) {
      soup_message_headers_append(soup_server_message_get_response_headers(message), "Set-Cookie",
                                  "server=1; Max-Age=31536000; Path=/");
      soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
      soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_STATIC, kStore,
                                       std::char_traits<char>::length(kStore));
    });
    server.Handle("/check", [this](SoupServerMessage* message) {
      const char* cookie =
          soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Cookie");
      cookies_sent.push_back(cookie ? cookie : "");
      soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
      soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_STATIC, kCheck,
                                       std::char_traits<char>::length(kCheck));
    });
  }

  // One browser, from its bundled home page to the store page and the
  // check page, closed again; returns what the check page found.
  std::string Browse(bool store) {
    engine::WebKitEngine engine;  // with the bundled home page
    BrowserWindow& window = BrowserWindow::Create(engine);
    window.Show();
    EXPECT_TRUE(RunUntil([&] { return Shows(window, "Tarvenna 主页 - Tarvenna"); })) << window.Caption();
    if (store) {
      window.WebBrowser1().Navigate(server.Url("/store"));
      EXPECT_TRUE(RunUntil([&] { return window.WebBrowser1().LocationName() == "已写入"; }))
          << window.WebBrowser1().LocationName();
    }
    window.WebBrowser1().Navigate(server.Url("/check"));
    std::string found;
    EXPECT_TRUE(RunUntil([&] {
      found = window.WebBrowser1().LocationName();
      return found.rfind("找到:", 0) == 0;
    })) << found;
    EXPECT_TRUE(testing::CloseAll());
    return found;
  }

  testing::HttpServer server;
  std::vector<std::string> cookies_sent;
};

// A desktop session has a session bus; without one, GLib would start one
// on its own and leave its address under ~/.dbus, which is none of the
// browser's doing. So the test runs one for itself, as a session would.
class SessionBus {
 public:
  SessionBus() {
    const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr};
    int out = -1;
    GError* error = nullptr;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr,
                                  static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                                           G_SPAWN_STDERR_TO_DEV_NULL),
                                  nullptr, nullptr, &pid_, nullptr, &out, nullptr, &error))
      throw std::runtime_error(error->message);
    std::string address;
    char c;
    while (read(out, &c, 1) == 1 && c != '\n') address += c;
    close(out);
    if (address.empty()) throw std::runtime_error("dbus-daemon told no address");
    g_setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), TRUE);
  }
  ~SessionBus() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    g_spawn_close_pid(pid_);
    g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

 private:
  GPid pid_ = 0;
};

TEST_F(WritesNothing, CookiesAndStorageLiveInMemoryOnly) {
  SessionBus bus;
  // Where ibus is installed GTK loads its input method module, which
  // watches the folder the ibus daemon leaves its address in, making it if
  // need be; on a desktop with ibus the daemon has made it long before.
  fs::create_directories(fs::path(g_get_user_config_dir()) / "ibus" / "bus");
  const Snapshot before = Take();

  // Within one browser everything the page stored is there for it again.
  EXPECT_EQ(Browse(true), "找到:server-cookie,script-cookie,local,indexed");
  ASSERT_EQ(cookies_sent.size(), 1u);
  EXPECT_EQ(cookies_sent[0], "server=1; script=1");

  // The next browser in the same process has none of it.
  EXPECT_EQ(Browse(false), "找到:");
  ASSERT_EQ(cookies_sent.size(), 2u);
  EXPECT_EQ(cookies_sent[1], "");

  testing::RunFor(std::chrono::milliseconds(500));
  for (const std::string& path : Written(before, Take())) ADD_FAILURE() << "written: " << path;
}

}  // namespace
}  // namespace tarvenna
