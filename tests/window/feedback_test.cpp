// What a window shows of its component's loading, driven event by event
// through a component without an engine: the status text, the progress
// bar over its edge cases, the caption and the address box, also while the
// user types into the box with real keys.

#include <gtest/gtest.h>


#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/desktop_tools.h"
#include "tests/support/fake_component.h"
#include "tests/support/fake_window.h"
#include "tests/support/main_loop.h"
#include "tests/support/widgets.h"
#include "window/browser_window.h"

namespace tarvenna {
namespace {

using testing::RunUntil;

constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();

// The bar's scale and value.
struct Bar {
  float max, value;
};

// A loaded window on a fake component, as the window's start-up left it.
class Feedback : public ::testing::Test, protected testing::FakeWindow {
 protected:
  // The share a bar of that scale shows.
  static double ShareOf(Bar bar) { return bar.max > 0 ? static_cast<double>(bar.value) / bar.max : 0.0; }
};

struct ProgressCase {
  const char* name;
  Bar before;
  std::int32_t progress, progress_max;
  Bar after;
};

// The scale follows every report with a maximum, the value only reports
// that fit it; values beyond 2^24 reach the bar rounded to single
// precision; what lies outside the bar's range is clamped into it.
const ProgressCase kProgressCases[] = {
    {"NoMaximumChangesNothing", {100, 30}, 50, 0, {100, 30}},
    {"UnknownProgressSetsOnlyTheScale", {100, 30}, -1, 500, {500, 30}},
    {"ProgressAboveMaximumSetsOnlyTheScale", {100, 30}, 600, 500, {500, 30}},
    {"ProgressAtMaximumFills", {100, 30}, 500, 500, {500, 500}},
    {"ProgressZeroEmpties", {100, 30}, 0, 500, {500, 0}},
    {"AboveTwoTo24RoundsAndStillFills", {100, 30}, 16777217, 16777217, {16777216, 16777216}},
    {"AboveTwoTo24RoundsEachToNearest", {100, 30}, 16777217, 16777219, {16777220, 16777216}},
    {"LargestIntegersFill", {100, 30}, kMaxInt, kMaxInt, {2147483648.0f, 2147483648.0f}},
    {"NegativeProgressClampsToEmpty", {100, 30}, -5, 500, {500, 0}},
    {"MostNegativeProgressClampsToEmpty", {100, 30}, kMinInt, 100, {100, 0}},
    {"NegativeMaximumClampsToTheMinimum", {100, 30}, -1, -5, {0, 0}},
    {"NegativeProgressAndMaximum", {100, 30}, -10, -5, {0, 0}},
    {"MaximumBelowTheValueBringsItDown", {100, 80}, -1, 50, {50, 50}},
    {"MaximumBelowTheValueWithANewValue", {100, 80}, 20, 50, {50, 20}},
};

void PrintTo(const ProgressCase& c, std::ostream* out) { *out << c.name; }

class ProgressChange : public Feedback, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressChange, SetsTheBar) {
  const ProgressCase& c = GetParam();
  window.ProgressBar1().SetMax(c.before.max);
  window.ProgressBar1().SetValue(c.before.value);
  const std::string caption = window.Caption();

  fake->ProgressChange(c.progress, c.progress_max);

  const toolkit::ProgressBar& bar = window.ProgressBar1();
  EXPECT_EQ(bar.Min(), 0.0f);
  EXPECT_EQ(bar.Max(), c.after.max);
  EXPECT_EQ(bar.Value(), c.after.value);
  EXPECT_DOUBLE_EQ(bar.Fraction(), ShareOf(c.after));
  if (c.after.max > 0 && c.after.value == c.after.max) {
    EXPECT_EQ(bar.Fraction(), 1.0);
  }
  // Progress touches nothing else and asks the component nothing.
  EXPECT_EQ(window.StatusBar1().Text(), "");
  EXPECT_EQ(window.Caption(), caption);
  EXPECT_TRUE(fake->calls.empty()) << fake->calls.front();
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressChange, ::testing::ValuesIn(kProgressCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct CompleteCase {
  const char* name;
  std::vector<std::pair<std::int32_t, std::int32_t>> progress;  // (Progress, ProgressMax) before
  Bar after;
};

// A finished download sets the value 100 in the units of whatever scale
// the download set: the bar is full only on a scale of 100 (or one below
// it, where 100 is clamped to the top).
const CompleteCase kCompleteCases[] = {
    {"NoProgressYet", {}, {100, 100}},
    {"ScaleOf100", {{30, 100}}, {100, 100}},
    {"ScaleOf400LeavesAQuarter", {{300, 400}}, {400, 100}},
    {"ScaleBelow100IsFull", {{10, 50}}, {50, 50}},
    {"ScaleAboveTwoTo24", {{5, 16777217}}, {16777216, 100}},
    {"LastNonZeroScaleCounts", {{10, 50}, {-1, 250}, {7, 0}}, {250, 100}},
};

void PrintTo(const CompleteCase& c, std::ostream* out) { *out << c.name; }

class DownloadComplete : public Feedback, public ::testing::WithParamInterface<CompleteCase> {};

TEST_P(DownloadComplete, SetsTheValue100) {
  const CompleteCase& c = GetParam();
  for (auto [progress, progress_max] : c.progress) fake->ProgressChange(progress, progress_max);
  fake->location_name = "完成的页面";
  fake->calls.clear();

  fake->DownloadComplete();

  EXPECT_EQ(window.ProgressBar1().Max(), c.after.max);
  EXPECT_EQ(window.ProgressBar1().Value(), c.after.value);
  EXPECT_DOUBLE_EQ(window.ProgressBar1().Fraction(), ShareOf(c.after));
  EXPECT_EQ(window.StatusBar1().Text(), "下载完成");
  EXPECT_EQ(window.Caption(), "完成的页面 - Tarvenna");
  EXPECT_EQ(fake->calls, std::vector<std::string>{"LocationName"});
}

INSTANTIATE_TEST_SUITE_P(Cases, DownloadComplete, ::testing::ValuesIn(kCompleteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A new download starts from the bar as the last one left it: a quarter
// full, empty or in between.
TEST_F(Feedback, DownloadBeginLeavesTheBar) {
  const struct {
    std::vector<std::pair<std::int32_t, std::int32_t>> progress;
    bool complete;
    Bar bar;
  } cases[] = {
      {{{100, 400}}, true, {400, 100}},
      {{{100, 400}, {0, 300}}, false, {300, 0}},
      {{{120, 300}}, false, {300, 120}},
  };
  for (const auto& c : cases) {
    for (auto [progress, progress_max] : c.progress) fake->ProgressChange(progress, progress_max);
    if (c.complete) fake->DownloadComplete();
    fake->DownloadBegin();
    EXPECT_EQ(window.ProgressBar1().Max(), c.bar.max);
    EXPECT_EQ(window.ProgressBar1().Value(), c.bar.value);
    EXPECT_EQ(window.StatusBar1().Text(), "正在下载....");
  }
}

// Begin and complete each name the window after the page as the component
// names it at that moment; nothing is trimmed, and no name still gives the
// suffix.
TEST_F(Feedback, StatusAndCaptionOverADownload) {
  const struct {
    std::string at_begin, at_complete;
  } cases[] = {
      {"http://127.0.0.1:8/a", "页面 A"},
      {"", ""},
      {"  空格  ", "Tarvenna"},
  };
  for (const auto& c : cases) {
    fake->location_name = c.at_begin;
    fake->DownloadBegin();
    EXPECT_EQ(window.StatusBar1().Text(), "正在下载....");
    EXPECT_EQ(window.Caption(), c.at_begin + " - Tarvenna");

    fake->location_name = c.at_complete;
    fake->DownloadComplete();
    EXPECT_EQ(window.StatusBar1().Text(), "下载完成");
    EXPECT_EQ(window.Caption(), c.at_complete + " - Tarvenna");
  }
  // Neither begin nor complete asks for the address or goes anywhere.
  for (const std::string& call : fake->calls) EXPECT_EQ(call, "LocationName");
}

// The address box shows where the page is, whatever the title says; the
// caption, the status, the list and the page stay as they were.
TEST_F(Feedback, TitleChangeShowsTheAddressOnly) {
  const struct {
    std::string text, location_url;
  } cases[] = {
      {"某个标题", "http://127.0.0.1:8/page?q=1"},
      {"", "http://127.0.0.1:8/page?q=1"},
      {"http://127.0.0.1:9/other", "http://127.0.0.1:8/b"},
      {"http://127.0.0.1:8/b", "http://127.0.0.1:8/b"},
      {"没有地址", ""},
  };
  window.Combo1().AddItem("http://127.0.0.1:8/typed");
  fake->location_name = "旧标题";
  fake->DownloadComplete();
  for (const auto& c : cases) {
    window.Combo1().SetText("typed text");
    fake->location_url = c.location_url;
    fake->location_name = "新标题";
    fake->calls.clear();

    fake->TitleChange(c.text);

    EXPECT_EQ(window.Combo1().Text(), c.location_url);
    EXPECT_EQ(window.Caption(), "旧标题 - Tarvenna");
    EXPECT_EQ(window.StatusBar1().Text(), "下载完成");
    ASSERT_EQ(window.Combo1().ListCount(), 1);
    EXPECT_EQ(window.Combo1().List(0), "http://127.0.0.1:8/typed");
    EXPECT_EQ(fake->calls, std::vector<std::string>{"LocationURL"});
  }
}

// A failing step ends the handler there; the steps before it have shown.
TEST_F(Feedback, FailureEndsTheHandlerWhereItFailed) {
  window.Combo1().SetText("typed text");
  fake->ProgressChange(100, 400);

  fake->failing = {"LocationName"};
  EXPECT_THROW(fake->DownloadBegin(), engine::ComponentError);
  EXPECT_EQ(window.StatusBar1().Text(), "正在下载....");
  EXPECT_EQ(window.Caption(), "Tarvenna");

  EXPECT_THROW(fake->DownloadComplete(), engine::ComponentError);
  EXPECT_EQ(window.StatusBar1().Text(), "下载完成");
  EXPECT_EQ(window.ProgressBar1().Fraction(), 0.25);
  EXPECT_EQ(window.Caption(), "Tarvenna");

  fake->failing = {"LocationURL"};
  EXPECT_THROW(fake->TitleChange("标题"), engine::ComponentError);
  EXPECT_EQ(window.Combo1().Text(), "typed text");
}

// ---------------------------------------------------------------------------
// The user's typing against the page's title changes.

constexpr const char* kPageAddress = "http://127.0.0.1:8/page";

// A shown window on a fake component, the keyboard focus in its address
// box, which remembers one address.
class TypingInTheBox : public ::testing::Test, public testing::FakeWindow {
 public:
  void SetUp() override {
    window.Combo1().AddItem("http://127.0.0.1:8/remembered");
    window.Show();
    ASSERT_TRUE(
        RunUntil([&] { return testing::IsActive(window) && gdk_window_is_viewable(testing::GdkWindowOf(window)); }))
        << "the window never got the keyboard focus";
    gtk_widget_grab_focus(window.Combo1().Entry());
    fake->location_url = kPageAddress;
    fake->calls.clear();
  }
  std::string Text() { return window.Combo1().Text(); }
  // Types with real keys and waits until the box has taken them in.
  void Type(const std::string& text) {
    const std::string expected = Text() + text;
    testing::TypeText(text);
    ASSERT_TRUE(RunUntil([&] { return Text() == expected; })) << Text();
  }
  void Press(const std::string& key, const std::function<bool()>& done) {
    testing::PressKey(key);
    ASSERT_TRUE(RunUntil(done)) << "after " << key << ": box \"" << Text() << "\"";
  }
  bool BoxHasTheFocus() { return gtk_window_get_focus(testing::GtkWindowOf(window)) == window.Combo1().Entry(); }
  void ClickOn(GtkWidget* widget) {
    testing::ClickAt(testing::OnScreen(widget));
    ASSERT_TRUE(RunUntil([&] { return gtk_window_get_focus(testing::GtkWindowOf(window)) == widget; }));
  }
};

struct TypingCase {
  const char* name;
  std::function<void(TypingInTheBox&)> user;  // what the user does before the title changes
  const char* kept;                           // the box's text left alone, or nullptr: set to the page's address
};

void PrintTo(const TypingCase& c, std::ostream* out) { *out << c.name; }

// The user is editing while the box has the focus and holds what the user
// typed or pasted since the window last set it and since the last Enter,
// Go or chosen entry; only then does a title change leave the text alone.
const TypingCase kTypingCases[] = {
    {"NothingTyped", [](TypingInTheBox&) {}, nullptr},
    {"SetByTheWindow", [](TypingInTheBox& t) { t.window.Combo1().SetText("http://set.example"); }, nullptr},
    {"Typed", [](TypingInTheBox& t) { t.Type("example.org/a"); }, "example.org/a"},
    {"Pasted",
     [](TypingInTheBox& t) {
       testing::CopyToClipboard("粘贴的地址");
       t.Press("ctrl+v", [&] { return t.Text() == "粘贴的地址"; });
     },
     "粘贴的地址"},
    {"TypedThenDeleted",
     [](TypingInTheBox& t) {
       t.Type("ab");
       t.Press("BackSpace", [&] { return t.Text() == "a"; });
       t.Press("BackSpace", [&] { return t.Text().empty(); });
     },
     ""},
    {"TypedThenEnter",
     [](TypingInTheBox& t) {
       t.Type("http://typed.example");
       t.Press("Return", [&] { return !t.fake->calls.empty(); });
     },
     nullptr},
    // The click moves the focus to Go; the user clicks back into the box.
    {"TypedThenGo",
     [](TypingInTheBox& t) {
       t.Type("http://typed.example");
       t.ClickOn(t.window.Command6().widget());
       t.ClickOn(t.window.Combo1().Entry());
       ASSERT_EQ(t.fake->calls, std::vector<std::string>{"Navigate http://typed.example"});
     },
     nullptr},
    // GTK puts the chosen entry into the text: that is no typing.
    {"TypedThenChoseAnEntry",
     [](TypingInTheBox& t) {
       t.Type("typed");
       t.Press("Down", [&] { return !t.fake->calls.empty(); });
       ASSERT_EQ(t.Text(), "http://127.0.0.1:8/remembered");
     },
     nullptr},
    {"TypedThenChoseAnEntryThenTyped",
     [](TypingInTheBox& t) {
       t.Type("typed");
       t.Press("Down", [&] { return !t.fake->calls.empty(); });
       GtkWidget* entry = t.window.Combo1().Entry();
       t.Press("End", [&] {
         return gtk_editable_get_position(GTK_EDITABLE(entry)) == gtk_entry_get_text_length(GTK_ENTRY(entry));
       });
       t.Type("/more");
     },
     "http://127.0.0.1:8/remembered/more"},
    {"TypedThenTabbedAway",
     [](TypingInTheBox& t) {
       t.Type("typed");
       t.Press("Tab", [&] { return !t.BoxHasTheFocus(); });
     },
     nullptr},
    // Away and back, what was typed is still being edited...
    {"TypedThenAwayAndBack",
     [](TypingInTheBox& t) {
       t.Type("typed");
       t.Press("Tab", [&] { return !t.BoxHasTheFocus(); });
       t.Press("shift+Tab", [&] { return t.BoxHasTheFocus(); });
     },
     "typed"},
    // ...unless the window has set the box meanwhile.
    {"TypedThenSetWhileAway",
     [](TypingInTheBox& t) {
       t.Type("typed");
       t.Press("Tab", [&] { return !t.BoxHasTheFocus(); });
       t.fake->location_url = "http://127.0.0.1:8/earlier";
       t.fake->TitleChange("更早");
       ASSERT_EQ(t.Text(), "http://127.0.0.1:8/earlier");
       t.fake->location_url = kPageAddress;
       t.Press("shift+Tab", [&] { return t.BoxHasTheFocus(); });
     },
     nullptr},
};

class TitleChangeWhileTyping : public TypingInTheBox, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TitleChangeWhileTyping, SetsTheAddressUnlessTheUserIsEditing) {
  const TypingCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(c.user(*this));
  fake->calls.clear();
  const std::int16_t entries = window.Combo1().ListCount();

  fake->TitleChange("新标题");

  if (c.kept) {
    EXPECT_EQ(Text(), c.kept);
    EXPECT_EQ(fake->calls, std::vector<std::string>{});
  } else {
    EXPECT_EQ(Text(), kPageAddress);
    EXPECT_EQ(fake->calls, std::vector<std::string>{"LocationURL"});
  }
  EXPECT_EQ(window.Combo1().ListCount(), entries);
}

INSTANTIATE_TEST_SUITE_P(Cases, TitleChangeWhileTyping, ::testing::ValuesIn(kTypingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvenna
