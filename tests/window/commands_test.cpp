// The tool bar on a window whose component is a fake: what each button
// asks of the component, which failures it swallows and which reach the
// error report, and what Go leaves of the address box.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/address_box.h"
#include "tests/support/failure_recorder.h"
#include "tests/support/fake_component.h"
#include "tests/support/fake_window.h"
#include "toolkit/picture_button.h"
#include "window/browser_window.h"

namespace tarvenna {
namespace {

using testing::FailureRecorder;
using testing::ListOf;
using Texts = std::vector<std::string>;

// A loaded window on a fake component, as its start-up left it, with the
// start-up's own requests forgotten and a caption of an earlier page.
class Commands : public ::testing::Test, protected testing::FakeWindow {
 protected:
  Commands() {
    fake->location_name = "旧页";
    window.UpdateCaption();
    fake->location_name = "新页";
    fake->calls.clear();
  }

  toolkit::PictureButton& Button(int number) {
    switch (number) {
      case 1: return window.Command1();
      case 2: return window.Command2();
      case 3: return window.Command3();
      case 4: return window.Command4();
      case 5: return window.Command5();
      default: return window.Command6();
    }
  }
};

// Back, Forward, Refresh and Stop: a failing step is ignored, the next step
// runs all the same, and nothing reaches the error report.
struct GuardedCase {
  const char* name;
  int button;
  std::set<std::string> failing;
  std::string location_name;
  Texts calls;
  std::string caption;
};

const GuardedCase kGuardedCases[] = {
    {"Back", 1, {}, "新页", {"GoBack"}, "旧页 - Tarvenna"},
    {"BackRefused", 1, {"GoBack"}, "新页", {"GoBack"}, "旧页 - Tarvenna"},
    {"Forward", 2, {}, "新页", {"GoForward"}, "旧页 - Tarvenna"},
    {"ForwardRefused", 2, {"GoForward"}, "新页", {"GoForward"}, "旧页 - Tarvenna"},
    {"Refresh", 3, {}, "新页", {"Refresh"}, "旧页 - Tarvenna"},
    {"RefreshFails", 3, {"Refresh"}, "新页", {"Refresh"}, "旧页 - Tarvenna"},
    {"Stop", 4, {}, "新页", {"Stop", "LocationName"}, "新页 - Tarvenna"},
    {"StopOnAPageWithoutName", 4, {}, "", {"Stop", "LocationName"}, " - Tarvenna"},
    {"StopNameIsNotTrimmed", 4, {}, " 页 ", {"Stop", "LocationName"}, " 页  - Tarvenna"},
    {"StopFailsCaptionStillRebuilt", 4, {"Stop"}, "新页", {"Stop", "LocationName"}, "新页 - Tarvenna"},
    {"StopNameUnreadableCaptionKept", 4, {"LocationName"}, "新页", {"Stop", "LocationName"}, "旧页 - Tarvenna"},
    {"StopBothFail", 4, {"Stop", "LocationName"}, "新页", {"Stop", "LocationName"}, "旧页 - Tarvenna"},
};

class Guarded : public Commands, public ::testing::WithParamInterface<GuardedCase> {};

TEST_P(Guarded, IgnoresAFailingStep) {
  const GuardedCase& c = GetParam();
  window.Combo1().AddItem("http://a");
  window.Combo1().SetText("example.org");
  window.StatusBar1().SetText("下载完成");
  fake->failing = c.failing;
  fake->location_name = c.location_name;
  FailureRecorder failures;

  gtk_button_clicked(GTK_BUTTON(Button(c.button).widget()));

  EXPECT_EQ(fake->calls, c.calls);
  EXPECT_EQ(window.Caption(), c.caption);
  EXPECT_EQ(failures.texts, Texts{});
  // Nothing else of the window changes.
  EXPECT_EQ(window.Combo1().Text(), "example.org");
  EXPECT_EQ(ListOf(window.Combo1()), Texts{"http://a"});
  EXPECT_EQ(window.StatusBar1().Text(), "下载完成");
}

INSTANTIATE_TEST_SUITE_P(Buttons, Guarded, ::testing::ValuesIn(kGuardedCases),
                         [](const ::testing::TestParamInfo<GuardedCase>& info) { return info.param.name; });

// Home and Go: a failure is not handled in the handler; it reaches the
// error report, once, through GTK's click and the button's own handler.
struct UnguardedCase {
  const char* name;
  int button;
  std::string failing;
  Texts calls;
};

const UnguardedCase kUnguardedCases[] = {
    {"Home", 5, "GoHome", {"GoHome"}},
    {"Go", 6, "Navigate", {"Navigate example.org"}},
};

class Unguarded : public Commands, public ::testing::WithParamInterface<UnguardedCase> {};

TEST_P(Unguarded, FailureReachesTheErrorReport) {
  const UnguardedCase& c = GetParam();
  window.Combo1().SetText("example.org");
  FailureRecorder failures;

  gtk_button_clicked(GTK_BUTTON(Button(c.button).widget()));
  EXPECT_EQ(failures.texts, Texts{});

  fake->failing = {c.failing};
  gtk_button_clicked(GTK_BUTTON(Button(c.button).widget()));
  EXPECT_EQ(failures.texts, Texts{c.failing + " failed"});
  Texts calls = c.calls;
  calls.insert(calls.end(), c.calls.begin(), c.calls.end());
  EXPECT_EQ(fake->calls, calls);
  EXPECT_EQ(window.Caption(), "旧页 - Tarvenna");
  EXPECT_EQ(window.Combo1().Text(), "example.org");
  EXPECT_EQ(ListOf(window.Combo1()), Texts{});
}

INSTANTIATE_TEST_SUITE_P(Buttons, Unguarded, ::testing::ValuesIn(kUnguardedCases),
                         [](const ::testing::TestParamInfo<UnguardedCase>& info) { return info.param.name; });

// Home goes to the component's own home page: the window supplies no
// address.
TEST_F(Commands, HomeAsksForTheComponentsOwnHomePage) {
  window.Combo1().SetText("http://a");
  gtk_button_clicked(GTK_BUTTON(Button(5).widget()));
  EXPECT_EQ(fake->calls, Texts{"GoHome"});
  EXPECT_EQ(window.Combo1().Text(), "http://a");
}

// Go hands over the text as it stands; completing a bare host name is the
// engine's business. The box and the list stay as they were.
TEST_F(Commands, GoSendsTheTextUnchanged) {
  window.Combo1().AddItem("http://a");
  window.Combo1().AddItem("http://127.0.0.1:8080/x");
  for (const std::string text : {"127.0.0.1:8080/x", "http://a", " http://a ", "", "HTTP://A", "\xE3\x80\x80x"}) {
    SCOPED_TRACE(text);
    fake->calls.clear();
    window.Combo1().SetText(text);
    gtk_button_clicked(GTK_BUTTON(Button(6).widget()));
    gtk_button_clicked(GTK_BUTTON(Button(6).widget()));
    EXPECT_EQ(fake->calls, (Texts{"Navigate " + text, "Navigate " + text}));
    EXPECT_EQ(window.Combo1().Text(), text);
    EXPECT_EQ(ListOf(window.Combo1()), (Texts{"http://a", "http://127.0.0.1:8080/x"}));
  }
}

}  // namespace
}  // namespace tarvenna
