// The address box shows a page's address as people read it: a Chinese path
// in Chinese, and never a user name and password in front of the host,
// where they could pass for another host. Enter on what the box shows
// opens the same page again. Real keys into the box, on the real engine,
// with pages from a local server.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <glib-object.h>
#include <webkit2/webkit2.h>

#include "engine/webkit_engine.h"
#include "tests/support/address_box.h"
#include "tests/support/browsing.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/widgets.h"
#include "window/browser_window.h"

namespace tarvenna {
namespace {

using testing::HttpServer;
using testing::RunUntil;

// Where the user goes, what the box shows of it, and the path the server
// is asked for (which the server decodes).
struct Address {
  const char* name;
  std::function<std::string(const HttpServer&)> given;
  std::function<std::string(const HttpServer&)> shown;
  const char* requested;
};

void PrintTo(const Address& address, std::ostream* out) { *out << address.name; }

// "http://" + user + "@127.0.0.1:PORT" + path.
std::string WithUser(const HttpServer& server, const std::string& user, const std::string& path) {
  return "http://" + user + "@" + server.HostPort(path);
}

const Address kAddresses[] = {
    // A made-up host name as a user name, the real host far behind it.
    {"PasswordBeforeTheHost",
     [](const HttpServer& s) { return WithUser(s, "www.bank.example.com.login.login.login:pw", "/secure/"); },
     [](const HttpServer& s) { return s.Url("/secure/"); }, "/secure/"},
    {"UserBeforeTheHost", [](const HttpServer& s) { return WithUser(s, "user", "/x"); },
     [](const HttpServer& s) { return s.Url("/x"); }, "/x"},
    // Chinese in the path, the query and the fragment.
    {"ChinesePath", [](const HttpServer& s) { return s.Url("/中文/页面?查=天气#第二"); },
     [](const HttpServer& s) { return s.Url("/中文/页面?查=天气#第二"); }, "/中文/页面"},
    {"ChinesePathAsWebKitSendsIt", [](const HttpServer& s) { return s.Url("/%E4%B8%AD%E6%96%87/%E9%A1%B5%E9%9D%A2"); },
     [](const HttpServer& s) { return s.Url("/中文/页面"); }, "/中文/页面"},
    // Escapes that would read otherwise once decoded stay as they are.
    {"EscapedBlankAndSlash", [](const HttpServer& s) { return s.Url("/a%20b%2Fc"); },
     [](const HttpServer& s) { return s.Url("/a%20b%2Fc"); }, "/a b/c"},
};

class AddressShown : public ::testing::TestWithParam<Address> {
 protected:
  AddressShown() {
    server.TitledPage("/home", "首页");
    server.TitledPage(GetParam().requested, "要找的页面");
    g_object_weak_ref(G_OBJECT(window.widget()), [](gpointer gone, GObject*) { *static_cast<bool*>(gone) = true; },
                      &gone);
    window.Show();
  }
  ~AddressShown() override {
    gtk_widget_hide(window.widget());
    EXPECT_TRUE(RunUntil([&] { return gone; }));
  }

  int Requested(const std::string& path) const {
    return static_cast<int>(std::count(server.Requests().begin(), server.Requests().end(), path));
  }
  // The page's address as WebKit holds it.
  std::string Held() { return webkit_web_view_get_uri(testing::ViewOf(window)); }

  HttpServer server;
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  window::BrowserWindow& window = window::BrowserWindow::Create(engine);
  bool gone = false;
};

TEST_P(AddressShown, AsPeopleReadItAndEnterOpensItAgain) {
  ASSERT_TRUE(RunUntil([&] { return testing::Shows(window, "首页 - Tarvenna"); })) << window.Caption();
  window.WebBrowser1().Navigate(GetParam().given(server));
  ASSERT_TRUE(RunUntil([&] { return testing::Shows(window, "要找的页面 - Tarvenna"); }))
      << window.Caption() << "; the server was asked for " << server.Requests().back();
  const std::string shown = GetParam().shown(server);
  EXPECT_EQ(window.Combo1().Text(), shown);
  EXPECT_EQ(window.WebBrowser1().LocationURL(), shown);
  ASSERT_EQ(Requested(GetParam().requested), 1);
  // The user enters what the box shows: the same address again, to the
  // letter, without the user's name.
  std::string held = Held();
  if (const auto at = held.find('@'); at != std::string::npos) held.erase(7, at + 1 - 7);

  testing::ClickIntoAddressBox(window);
  testing::PressKey("Return");
  EXPECT_TRUE(RunUntil([&] { return Requested(GetParam().requested) == 2; }))
      << "the server was asked for " << server.Requests().back();
  EXPECT_TRUE(RunUntil([&] { return testing::Shows(window, "要找的页面 - Tarvenna"); })) << window.Caption();
  EXPECT_EQ(Held(), held);
  EXPECT_EQ(window.Combo1().Text(), shown);
  EXPECT_EQ(testing::ListOf(window.Combo1()), std::vector<std::string>{shown});
}

INSTANTIATE_TEST_SUITE_P(Addresses, AddressShown, ::testing::ValuesIn(kAddresses),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvenna
