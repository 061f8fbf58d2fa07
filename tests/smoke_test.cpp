/*
 * Serves a page titled 你好, opens a browser window on it through WebKit and waits until the caption
 * carries that title.
 */
#include <gtest/gtest.h>

#include "engine/webkit_engine.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "window/browser_window.h"

namespace tarvenna {
namespace {

using testing::RunUntil;

TEST(Smoke, CaptionFollowsRealPage) {
  testing::HttpServer server;
  server.TitledPage("/", "你好");
  engine::WebKitEngine engine({server.Url("/")});
  auto& window = window::BrowserWindow::Create(engine);
  window.Show();
  EXPECT_TRUE(RunUntil([&] { return window.get_title() == "你好 - Tarvenna"; })) << window.get_title();
  window.hide();
  // Gives the hidden window loop time while engine and server still exist.
  testing::RunFor(std::chrono::milliseconds(100));
}

}  // namespace
}  // namespace tarvenna
