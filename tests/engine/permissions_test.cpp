// What a page may take of the user's machine, asked from the user's click:
// the pointer it does not get; the rest stays as WebKit has it, denied.

#include <gtest/gtest.h>

#include <string>

#include <webkit2/webkit2.h>

#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"

namespace tarvenna {
namespace {

using testing::RunUntil;
using testing::Shows;
using window::BrowserWindow;

struct Request {
  const char* name;
  const char* script;  // run on the click; sets the title to what the page got
  const char* expected;
};

void PrintTo(const Request& request, std::ostream* out) { *out << request.name; }

class Permissions : public ::testing::TestWithParam<Request> {};

TEST_P(Permissions, AreRefused) {
  const Request& request = GetParam();
  testing::HttpServer server;
  server.TitledPage("/home", "首页");
  server.Page("/ask", std::string("<!DOCTYPE html><html><head><meta charset=utf-8><title>请求</title></head>"
                                  "<body style='margin:0'><div id=cover onclick=\"") +
                          request.script +
                          "\" style='position:fixed;inset:0;display:block;background:#cde'>点击</div></body></html>");
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  BrowserWindow& window = BrowserWindow::Create(engine);
  window.Show();
  ASSERT_TRUE(RunUntil([&] { return Shows(window, "首页 - Tarvenna"); }));
  window.WebBrowser1().Navigate(server.Url("/ask"));
  ASSERT_TRUE(RunUntil([&] { return Shows(window, "请求 - Tarvenna"); }));

  testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget()));
  std::string got;
  EXPECT_TRUE(RunUntil([&] {
    got = window.WebBrowser1().LocationName();
    return got != "请求";
  })) << "the page heard nothing";
  EXPECT_EQ(got, request.expected);
  EXPECT_TRUE(testing::CloseAll());
}

INSTANTIATE_TEST_SUITE_P(
    Requests, Permissions,
    ::testing::Values(
        // WebKit by itself hands the pointer over without a word.
        Request{"PointerLock",
                "document.onpointerlockchange = () => document.title = document.pointerLockElement ? '锁定' : '解锁';"
                " document.onpointerlockerror = () => document.title = '拒绝' + (document.pointerLockElement === null);"
                " const asked = cover.requestPointerLock(); if (asked) asked.catch(() => {});",
                "拒绝true"},
        Request{"Notifications", "Notification.requestPermission().then((p) => document.title = p);", "denied"},
        Request{"Location",
                "navigator.geolocation.getCurrentPosition(() => document.title = '位置',"
                " (e) => document.title = 'error' + e.code);",
                "error1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvenna
