// Ctrl+L, Alt+D and F6, pressed through the X server into a real window on
// the real engine, take the keyboard to the address box from wherever it
// is: a page that keeps every key for itself, a button, the find field
// over the page, the box itself. Its text is then selected, so that what
// the user types replaces it. While an input method is composing text,
// the keys are the input method's and nothing moves.

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <ostream>
#include <string>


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

using testing::RunUntil;
using window::BrowserWindow;

// A field at the page's top left that keeps every key typed into it, and
// a plain one below it.
const std::string kFields =
    "<input id=greedy style='position:absolute;left:10px;top:10px;width:300px'>"
    "<input id=plain style='position:absolute;left:10px;top:60px;width:300px'>"
    "<script>greedy.addEventListener('keydown', e => e.preventDefault());</script>";

// Where the keyboard is when the key under test is pressed. GoTo brings it there and waits until
// it has arrived.
enum class Place { kGreedyPage, kButton, kFindField, kAddressBox };

class AddressKeys : public ::testing::Test {
 protected:
  // Waits for the start page before navigating, so that the second caption can only come from the
  // second load. The window must also be active and at its full width first, because the tests
  // click at screen points worked out from where widgets lie, and keys go to the window that has
  // the focus.
  void SetUp() override {
    server.TitledPage("/home", "首页");
    server.Page("/fields", testing::Page("字段", kFields));
    window.Show();
    ASSERT_TRUE(Shows("首页"));
    window.WebBrowser1().Navigate(server.Url("/fields"));
    ASSERT_TRUE(Shows("字段"));
    ASSERT_TRUE(RunUntil([&] {
      return testing::IsActive(window) && testing::IsMaximized(window) &&
             gtk_widget_get_allocated_width(window.widget()) == 1024;
    })) << "the window never got the keyboard focus";
    // Kept so that later checks can tell that a key left the box's text alone. It is compared with
    // the page's address first, so that those checks start from a known text.
    address = Box().Text();
    ASSERT_EQ(address, server.Url("/fields"));
  }
  // Runs before the fixture's members are destroyed, so the engine and the server still exist
  // while the windows close.
  void TearDown() override { EXPECT_TRUE(testing::CloseAll()); }

  // Reports the caption it found as a failure of its own, and also returns the outcome so that
  // SetUp can stop there.
  bool Shows(const std::string& title) {
    const bool shown = RunUntil([&] { return testing::Shows(window, title + " - Tarvenna"); });
    EXPECT_TRUE(shown) << "caption \"" << window.Caption() << "\"";
    return shown;
  }
  toolkit::ComboBox& Box() { return window.Combo1(); }
  GtkEntry* BoxText() { return GTK_ENTRY(Box().Entry()); }
  GtkWidget* Page() { return testing::PageView(window); }
  // Finds the field by walking the widgets: the bar is a GtkBox beside the page view in the same
  // parent, and the field is the search entry in that bar. Gives null while there is no such bar
  // or entry, which GoTo relies on while it waits. The lists are freed here, but the widgets in
  // them belong to their containers.
  GtkWidget* FindField() {
    GtkWidget* bar = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_widget_get_parent(testing::PageView(window))));
    for (GList* c = children; c; c = c->next)
      if (GTK_IS_BOX(c->data)) bar = GTK_WIDGET(c->data);
    g_list_free(children);
    if (!bar) return nullptr;
    GtkWidget* field = nullptr;
    children = gtk_container_get_children(GTK_CONTAINER(bar));
    for (GList* c = children; c; c = c->next)
      if (GTK_IS_SEARCH_ENTRY(c->data)) field = GTK_WIDGET(c->data);
    g_list_free(children);
    return field;
  }
  // Empty when the focused element has no id, as the page's body has none. The fallback text
  // matches no field's id, so a failed script never passes for focus.
  std::string FocusedInPage() {
    return testing::Evaluate(testing::ViewOf(window), "document.activeElement.id").value_or("no answer");
  }
  // The id is used as a script variable, since a browser makes an element with an id reachable
  // under that name. It must therefore be a plain identifier such as "greedy".
  std::string FieldValue(const std::string& id) {
    return testing::Evaluate(testing::ViewOf(window), id + ".value").value_or("no answer");
  }

  // A click into one of the page's fields.
  void ClickIntoField(const std::string& id, int y) {
    // The y is counted from the top of the page view: the fields start at 10 and 60, so callers
    // pass 20 and 70 to land inside them, and x 100 lies within their width. Both focuses are
    // awaited, because the widget can have the keyboard before the page has moved its own focus to
    // the field.
    testing::ClickAt(testing::OnScreen(Page(), 100, y));
    ASSERT_TRUE(RunUntil([&] { return gtk_widget_has_focus(Page()) && FocusedInPage() == id; }))
        << "the field " << id << " never got the focus";
  }

  void GoTo(Place place) {
    switch (place) {
      case Place::kGreedyPage:
        ClickIntoField("greedy", 20);
        break;
      case Place::kButton:
        // Focus is taken directly, since a click would also set off the button.
        gtk_widget_grab_focus(window.Command3().widget());
        ASSERT_TRUE(RunUntil([&] { return gtk_widget_has_focus(window.Command3().widget()); }));
        break;
      case Place::kFindField:
        // A point outside both fields, so that Ctrl+F is not typed into the one that cancels its
        // keys.
        testing::ClickAt(testing::OnScreen(Page(), 500, 300));
        ASSERT_TRUE(RunUntil([&] { return gtk_widget_has_focus(Page()); }));
        testing::PressKey("ctrl+f");
        ASSERT_TRUE(RunUntil([&] { return FindField() && gtk_widget_has_focus(FindField()); }))
            << "Ctrl+F opened no find field";
        // Gives the field some text, which the composing tests expect to find still there in front
        // of what is committed.
        testing::TypeText("abc");
        ASSERT_TRUE(RunUntil([&] { return std::string(gtk_entry_get_text(GTK_ENTRY(FindField()))) == "abc"; }));
        break;
      case Place::kAddressBox:
        testing::ClickIntoAddressBox(window);
        // End drops any selection and puts the cursor last. Without this, a selection left by the
        // click could pass for the work of the key under test, and composed text would not land
        // after the address.
        testing::PressKey("End");
        ASSERT_TRUE(RunUntil([&] {
          int start = 0, end = 0;
          return !gtk_editable_get_selection_bounds(GTK_EDITABLE(BoxText()), &start, &end);
        }));
        break;
    }
  }

  // Both the bounds and the length count characters, not bytes, so they can be compared: "typed"
  // fully selected gives 0 and 5. An empty box has no selection and so gives false.
  bool BoxTextAllSelected() {
    int start = 0, end = 0;
    return gtk_widget_has_focus(GTK_WIDGET(BoxText())) &&
           gtk_editable_get_selection_bounds(GTK_EDITABLE(BoxText()), &start, &end) && start == 0 &&
           end == static_cast<int>(gtk_entry_get_text_length(BoxText()));
  }

  // The server is declared before the engine because the engine's start address is built from it.
  // Members are destroyed in reverse, so the server also outlives the engine.
  testing::HttpServer server;
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  BrowserWindow& window = BrowserWindow::Create(engine);
  std::string address;
};

// ---------------------------------------------------------------------------
// From every place, each of the keys.

struct KeyCase {
  // Becomes part of the test's name, so it must be unique and hold only letters and digits. It
  // also names the screenshot.
  const char* name;
  Place from;
  const char* key;
};

// Found by GoogleTest through the argument's type. Without it a failure would print the struct's
// raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second Test base
// beside the one AddressKeys already has.
class KeyToTheBox : public AddressKeys, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyToTheBox, SelectsItsTextSoThatTypingReplacesIt) {
  GoTo(GetParam().from);
  // Counted after GoTo, so that only requests caused by the key or the typing make a difference.
  const std::size_t requests = server.Requests().size();

  testing::PressKey(GetParam().key);

  ASSERT_TRUE(RunUntil([&] { return BoxTextAllSelected(); }))
      << "the box's text has the focus: " << gtk_widget_has_focus(GTK_WIDGET(BoxText()));
  EXPECT_EQ(gtk_window_get_focus(testing::GtkWindowOf(window)), GTK_WIDGET(BoxText()));
  EXPECT_EQ(Box().Text(), address);
  testing::Screenshot(std::string("address-keys-") + GetParam().name);

  // Had the selection been lost, the letters would have joined the address instead of replacing
  // it.
  testing::TypeText("typed");
  EXPECT_TRUE(RunUntil([&] { return Box().Text() == "typed"; })) << "the box holds \"" << Box().Text() << "\"";
  EXPECT_EQ(gtk_window_get_focus(testing::GtkWindowOf(window)), GTK_WIDGET(BoxText()));
  EXPECT_EQ(server.Requests().size(), requests) << "a key opened something";
  EXPECT_EQ(FieldValue("greedy"), "");
}

// Three keys from each of four places, twelve cases in all.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyToTheBox,
    ::testing::Values(KeyCase{"CtrlLFromAGreedyPage", Place::kGreedyPage, "ctrl+l"},
                      KeyCase{"AltDFromAGreedyPage", Place::kGreedyPage, "alt+d"},
                      KeyCase{"F6FromAGreedyPage", Place::kGreedyPage, "F6"},
                      KeyCase{"CtrlLFromAButton", Place::kButton, "ctrl+l"},
                      KeyCase{"AltDFromAButton", Place::kButton, "alt+d"},
                      KeyCase{"F6FromAButton", Place::kButton, "F6"},
                      KeyCase{"CtrlLFromTheFindField", Place::kFindField, "ctrl+l"},
                      KeyCase{"AltDFromTheFindField", Place::kFindField, "alt+d"},
                      KeyCase{"F6FromTheFindField", Place::kFindField, "F6"},
                      KeyCase{"CtrlLInTheBox", Place::kAddressBox, "ctrl+l"},
                      KeyCase{"AltDInTheBox", Place::kAddressBox, "alt+d"},
                      KeyCase{"F6InTheBox", Place::kAddressBox, "F6"}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// While an input method composes. GTK's own input method composes a
// character from its code: Ctrl+Shift+U, then 4e2d, shows "u4e2d" until
// Space commits 中. Ctrl+L it hands back, F6 it refuses, and the D of
// Alt+D it takes as one more digit: each way the key is its own, and the
// composition goes on in the same place.

enum class Composing { kInTheBox, kInTheFindField, kInThePage };

struct ComposingCase {
  const char* name;
  Composing in;
  const char* key;
  const char* commits;  // what Space then commits
};

void PrintTo(const ComposingCase& c, std::ostream* out) { *out << c.name; }

class KeyWhileComposing : public AddressKeys, public ::testing::WithParamInterface<ComposingCase> {
 protected:
  // Must come before the base SetUp, which shows the window and gives it the focus. The
  // environment variable goes because GTK prefers it to the setting. Both changes hold for the
  // whole process.
  void SetUp() override {
    g_unsetenv("GTK_IM_MODULE");
    g_object_set(gtk_settings_get_default(), "gtk-im-module", "gtk-im-context-simple", nullptr);
    AddressKeys::SetUp();
  }

  // The composition shows in an entry as its preedit.
  void WatchPreedit(GtkWidget* entry) {
    // The signal carries the whole composition each time, so the string is replaced, not added to.
    // The entry's own text leaves out what is still being composed, so reading that would not show
    // it.
    g_signal_connect(entry, "preedit-changed", G_CALLBACK(+[](GtkEntry*, char* text, gpointer self) {
                       static_cast<KeyWhileComposing*>(self)->preedit = text ? text : "";
                     }),
                     this);
  }

  std::string preedit;
};

TEST_P(KeyWhileComposing, IsTheInputMethods) {
  const ComposingCase& c = GetParam();
  GtkWidget* composing_in = nullptr;
  switch (c.in) {
    case Composing::kInTheBox:
      GoTo(Place::kAddressBox);
      composing_in = GTK_WIDGET(BoxText());
      break;
    case Composing::kInTheFindField:
      GoTo(Place::kFindField);
      composing_in = FindField();
      break;
    case Composing::kInThePage:
      // The plain field, since the other one cancels the keys typed into it.
      ClickIntoField("plain", 70);
      composing_in = Page();
      break;
  }
  if (GTK_IS_ENTRY(composing_in)) WatchPreedit(composing_in);
  // The page is no GtkEntry, so its text counts as empty here and its field is read by script
  // further down.
  const std::string before = GTK_IS_ENTRY(composing_in) ? gtk_entry_get_text(GTK_ENTRY(composing_in)) : "";

  testing::PressKey("ctrl+shift+u");
  testing::TypeText("4e2d");
  // An entry is awaited until all four digits show, so that the key arrives in the middle of a
  // complete code. For the page, the browser control only tells whether a composition is going on.
  ASSERT_TRUE(RunUntil([&] {
    return GTK_IS_ENTRY(composing_in) ? preedit == "u4e2d" : window.WebBrowser1().Composing();
  })) << "no composition";

  testing::PressKey(c.key);
  testing::PressKey("space");

  if (GTK_IS_ENTRY(composing_in)) {
    // The commit must land after the old text: in the find field "abc" becomes "abc中". Had the key
    // moved the focus or ended the composition, this text would not come about.
    EXPECT_TRUE(RunUntil([&] { return std::string(gtk_entry_get_text(GTK_ENTRY(composing_in))) == before + c.commits; }))
        << "the field holds \"" << gtk_entry_get_text(GTK_ENTRY(composing_in)) << "\"";
  } else {
    EXPECT_TRUE(RunUntil([&] { return FieldValue("plain") == c.commits; })) << "the page's field holds \""
                                                                         << FieldValue("plain") << "\"";
  }
  EXPECT_TRUE(gtk_widget_has_focus(composing_in));
  // In the box itself the commit has just changed the text, which was checked above.
  if (c.in != Composing::kInTheBox) {
    EXPECT_EQ(Box().Text(), address);
  }
}

// With Ctrl+L and F6 the code stays 4e2d, which is 中. With Alt+D the digit joins it, 4e2d becomes
// 4e2dd, and Space commits that single character, U+4E2DD.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyWhileComposing,
    ::testing::Values(ComposingCase{"CtrlLInTheBox", Composing::kInTheBox, "ctrl+l", "中"},
                      ComposingCase{"AltDInTheBox", Composing::kInTheBox, "alt+d", "\U0004E2DD"},
                      ComposingCase{"F6InTheBox", Composing::kInTheBox, "F6", "中"},
                      ComposingCase{"CtrlLInTheFindField", Composing::kInTheFindField, "ctrl+l", "中"},
                      ComposingCase{"F6InTheFindField", Composing::kInTheFindField, "F6", "中"},
                      ComposingCase{"CtrlLInThePage", Composing::kInThePage, "ctrl+l", "中"},
                      ComposingCase{"AltDInThePage", Composing::kInThePage, "alt+d", "\U0004E2DD"},
                      ComposingCase{"F6InThePage", Composing::kInThePage, "F6", "中"}),
    [](const ::testing::TestParamInfo<ComposingCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tarvenna
