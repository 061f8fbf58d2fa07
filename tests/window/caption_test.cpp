// A page's name cannot fool the window's caption: a right-to-left name
// would turn the whole caption around where the window manager lays it
// out by its first strong character ("Tarvenna - exe.png"), and bidi
// formatting characters would reorder the window's own " - Tarvenna"
// after them ("annevraT - "). Every character of the name stays, control
// characters too; a name that needs neither gives the page's name and
// " - Tarvenna" exactly.

#include <gtest/gtest.h>

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "base/signal.h"
#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/escaped.h"
#include "tests/support/fake_component.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "window/browser_window.h"

namespace tarvenna {
namespace {

using testing::Escaped;
using testing::RunUntil;
using window::BrowserWindow;

constexpr const char* kSuffix = " - Tarvenna";

// The bidi formatting characters, and the isolate that wraps a name.
#define LRE "\u202A"
#define RLE "\u202B"
#define PDF "\u202C"
#define LRO "\u202D"
#define RLO "\u202E"
#define LRI "\u2066"
#define RLI "\u2067"
#define FSI "\u2068"
#define PDI "\u2069"
#define LRM "\u200E"

struct Name {
  const char* name;
  std::string caption;
};

// Names as a page gives them, and the caption each gives.
const Name kNames[] = {
    // Shown exactly as they are.
    {"", " - Tarvenna"},
    {"示例页面", "示例页面 - Tarvenna"},
    {"  spaced  ", "  spaced   - Tarvenna"},
    {"Page - Tarvenna", "Page - Tarvenna - Tarvenna"},
    {"http://127.0.0.1:8080/a?b=c", "http://127.0.0.1:8080/a?b=c - Tarvenna"},
    {"a" LRM "b", "a" LRM "b - Tarvenna"},
    {"\u2028", "\u2028 - Tarvenna"},
    // Control characters stay: a window manager draws each as a box.
    {"a\x01" "b", "a\x01" "b - Tarvenna"},
    {"\x1B[31mred", "\x1B[31mred - Tarvenna"},
    {"a\x7F", "a\x7F - Tarvenna"},
    {"a\xC2\x85" "b\xC2\x9B", "a\xC2\x85" "b\xC2\x9B - Tarvenna"},  // C1 controls
    {"\x1C\x1D\x1E\x1F", "\x1C\x1D\x1E\x1F - Tarvenna"},        // paragraph and segment separators
    // Right to left: behind a left-to-right mark.
    {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", LRM "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D - Tarvenna"},  // Hebrew
    {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 1", LRM "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 1 - Tarvenna"},  // Arabic
    {"a\u200F" "b" LRM "c", LRM "a\u200F" "b" LRM "c - Tarvenna"},  // a right-to-left mark
    {"1 \xD7\xA9\x1C" "a", LRM "1 \xD7\xA9\x1C" "a - Tarvenna"},
    // Isolated behind the mark, each embedding, override and isolate
    // closed inside.
    {RLO "evil", LRM FSI RLO "evil" PDF PDI " - Tarvenna"},
    {"evil" RLO, LRM FSI "evil" RLO PDF PDI " - Tarvenna"},
    {LRO "a" RLE "b", LRM FSI LRO "a" RLE "b" PDF PDF PDI " - Tarvenna"},
    {RLI "evil", LRM FSI RLI "evil" PDI PDI " - Tarvenna"},
    {LRI FSI "a", LRM FSI LRI FSI "a" PDI PDI PDI " - Tarvenna"},
    {RLE "\xD7\xA9" PDF, LRM FSI RLE "\xD7\xA9" PDF PDI " - Tarvenna"},
    {RLI "\xD7\xA9" PDI, LRM FSI RLI "\xD7\xA9" PDI PDI " - Tarvenna"},
    {RLE "\xD7\xA9", LRM FSI RLE "\xD7\xA9" PDF PDI " - Tarvenna"},
    {RLI "\xD7\xA9", LRM FSI RLI "\xD7\xA9" PDI PDI " - Tarvenna"},
    // A closing one without its opening one would close the isolate
    // around the name: it goes.
    {PDI RLO "evil", LRM FSI RLO "evil" PDF PDI " - Tarvenna"},
    {PDF PDI "a", LRM FSI "a" PDI " - Tarvenna"},
    {"a" PDI PDI PDI, LRM FSI "a" PDI " - Tarvenna"},
    // Closing an isolate closes what opened inside it; a PDF cannot close
    // an isolate.
    {LRI RLO "a" PDI "b", LRM FSI LRI RLO "a" PDI "b" PDI " - Tarvenna"},
    {RLO RLI "a" PDF, LRM FSI RLO RLI "a" PDI PDF PDI " - Tarvenna"},
    // Control characters inside an isolated name, and a paragraph
    // separator, which ends every embedding before it.
    {RLO "a\x01" "b\x07", LRM FSI RLO "a\x01" "b\x07" PDF PDI " - Tarvenna"},
    {RLO "a\xE2\x80\xA9" "b", LRM FSI RLO "a\xE2\x80\xA9" "b" PDF PDI " - Tarvenna"},
};

// Whether " - Tarvenna" at the end of the caption reads as itself where it
// is laid out as window managers lay out a title, in the direction of its
// first strong character: each of its characters runs left to right, lies
// right of the one before, and nothing of the name lies to its right.
::testing::AssertionResult SuffixReadsAsItself(const std::string& caption) {
  const std::string suffix = kSuffix;
  if (caption.size() < suffix.size() || caption.compare(caption.size() - suffix.size(), suffix.size(), suffix) != 0)
    return ::testing::AssertionFailure() << "the caption does not end with the suffix";
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_auto_dir(layout, TRUE);
  pango_layout_set_text(layout, caption.c_str(), static_cast<int>(caption.size()));
  auto place = [&](std::size_t index) {
    PangoRectangle rect;
    pango_layout_index_to_pos(layout, static_cast<int>(index), &rect);
    return rect;
  };
  const std::size_t start = caption.size() - suffix.size();
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  int name_right = INT_MIN;
  for (const char* p = caption.c_str(); p < caption.c_str() + start; p = g_utf8_next_char(p)) {
    const PangoRectangle rect = place(static_cast<std::size_t>(p - caption.c_str()));
    name_right = std::max({name_right, rect.x, rect.x + rect.width});
  }
  int right = name_right;
  for (std::size_t i = start; i < caption.size() && result; ++i) {
    const PangoRectangle rect = place(i);
    if (rect.width < 0)
      result = ::testing::AssertionFailure() << "'" << caption[i] << "' runs right to left";
    else if (rect.x < right)
      result = ::testing::AssertionFailure() << "'" << caption[i] << "' lies left of what comes before it";
    right = rect.x + rect.width;
  }
  g_object_unref(layout);
  g_object_unref(context);
  return result;
}

TEST(Caption, ShowsThePageNameSoThatTheSuffixReadsAsItself) {
  testing::FakeFactory factory;
  BrowserWindow& window = BrowserWindow::Create(factory);
  testing::FakeComponent& component = *(window.Load(), factory.made.at(0));
  for (const Name& n : kNames) {
    SCOPED_TRACE("name \"" + Escaped(n.name) + "\"");
    component.location_name = n.name;
    window.UpdateCaption();
    EXPECT_EQ(Escaped(window.Caption()), Escaped(n.caption));
    EXPECT_TRUE(SuffixReadsAsItself(window.Caption()));
    // Again: the name is read anew and nothing piles up.
    window.UpdateCaption();
    EXPECT_EQ(Escaped(window.Caption()), Escaped(n.caption));
  }
  delete &window;  // never shown
}

// Titles of real pages, as WebKit tells them: it drops the white space at
// their ends and folds what is inside, and keeps every other character.
TEST(Caption, BidiTitlesOfRealPages) {
  const Name titles[] = {
      {"示例页面", "示例页面 - Tarvenna"},
      {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", LRM "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D - Tarvenna"},
      {"a\u200F" "b", LRM "a\u200F" "b - Tarvenna"},
      {RLO "evil", LRM FSI RLO "evil" PDF PDI " - Tarvenna"},
      {RLE "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D" PDF, LRM FSI RLE "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D" PDF PDI " - Tarvenna"},
      {RLI "evil", LRM FSI RLI "evil" PDI PDI " - Tarvenna"},
      {RLE "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", LRM FSI RLE "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D" PDF PDI " - Tarvenna"},
      {PDI RLO "evil", LRM FSI RLO "evil" PDF PDI " - Tarvenna"},
      {"a" PDF LRO "b", LRM FSI "a" LRO "b" PDF PDI " - Tarvenna"},
      {"a\x01" "b\x7F", "a\x01" "b\x7F - Tarvenna"},
  };
  testing::HttpServer server;
  server.TitledPage("/home", "首页");
  for (std::size_t i = 0; i < std::size(titles); ++i)
    server.TitledPage("/" + std::to_string(i), titles[i].name);
  engine::WebKitEngine engine({server.Url("/home")});
  BrowserWindow& window = BrowserWindow::Create(engine);
  window.Show();
  ASSERT_TRUE(RunUntil([&] { return testing::Shows(window, "首页 - Tarvenna"); })) << window.Caption();
  for (std::size_t i = 0; i < std::size(titles); ++i) {
    SCOPED_TRACE("title \"" + Escaped(titles[i].name) + "\"");
    int completes = 0;
    // After the window's own handler, which names the window.
    base::Connection complete = window.WebBrowser1().DownloadComplete.Connect([&] { ++completes; });
    window.WebBrowser1().Navigate(server.Url("/" + std::to_string(i)));
    EXPECT_TRUE(RunUntil([&] { return completes > 0; }));
    complete.Disconnect();
    EXPECT_EQ(window.WebBrowser1().LocationURL(), server.Url("/" + std::to_string(i)));
    EXPECT_EQ(Escaped(window.Caption()), Escaped(titles[i].caption));
    EXPECT_TRUE(SuffixReadsAsItself(window.Caption()));
  }
  EXPECT_TRUE(testing::CloseAll());
}

}  // namespace
}  // namespace tarvenna
