// The address box on a window whose component is a fake: what Enter makes
// of the text, what it opens and what it remembers; real key presses on the
// box; the choice of a remembered entry.

#include <gtest/gtest.h>

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/g_connection.h"
#include "tests/support/address_box.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/failure_recorder.h"
#include "tests/support/fake_component.h"
#include "tests/support/fake_window.h"
#include "tests/support/main_loop.h"
#include "tests/support/widgets.h"
#include "toolkit/keys.h"
#include "window/browser_window.h"

namespace tarvenna {
namespace {

using testing::FakeComponent;
using testing::RunUntil;
using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

// A fake window, and how the tests of its address box reach the box.
struct BoxWindow : testing::FakeWindow {
  toolkit::ComboBox& Box() { return window.Combo1(); }

  Texts List() { return testing::ListOf(Box()); }
  void Fill(const Texts& list) {
    for (const std::string& entry : list) Box().AddItem(entry);
  }
  static Texts Navigations(const Texts& targets) {
    Texts calls;
    for (const std::string& target : targets) calls.push_back("Navigate " + target);
    return calls;
  }

  // Shows the window and waits until it is on the screen, so that key
  // events for it are delivered.
  void ShowWithFocusInBox() {
    window.Show();
    ASSERT_TRUE(RunUntil([&] {
      GdkWindow* gdk_window = testing::GdkWindowOf(window);
      return gdk_window && gdk_window_is_viewable(gdk_window);
    }));
    gtk_widget_grab_focus(Box().Entry());
    ASSERT_EQ(gtk_window_get_focus(testing::GtkWindowOf(window)), Box().Entry());
    fake->calls.clear();
  }

  // A key going down and up on the window, as the X server delivers it: GTK
  // hands it to the widget with the focus.
  void PressKey(unsigned keyval, unsigned state = 0) {
    GdkDisplay* display = gdk_display_get_default();
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count));
    const guint16 hardware_keycode = static_cast<guint16>(keys[0].keycode);
    const guint8 group = static_cast<guint8>(keys[0].group);
    g_free(keys);
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
      GdkEvent* event = gdk_event_new(type);
      event->key.window = GDK_WINDOW(g_object_ref(testing::GdkWindowOf(window)));
      event->key.time = GDK_CURRENT_TIME;
      event->key.state = state;
      event->key.keyval = keyval;
      event->key.hardware_keycode = hardware_keycode;
      event->key.group = group;
      event->key.is_modifier = FALSE;
      gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
      gtk_main_do_event(event);
      gdk_event_free(event);
    }
  }

  // The dropped-down list of the box's entries, in a window of its own,
  // once GTK has made one.
  GtkTreeView* DroppedDownList() {
    AtkObject* accessible = gtk_combo_box_get_popup_accessible(GTK_COMBO_BOX(Box().widget()));
    GtkWidget* popup = accessible ? gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible)) : nullptr;
    return GTK_IS_TREE_VIEW(popup) ? GTK_TREE_VIEW(popup) : nullptr;
  }
  bool DroppedDown() {
    GtkTreeView* list = DroppedDownList();
    return PopupShown() && list && gtk_widget_get_mapped(GTK_WIDGET(list));
  }
  // The entry's row in the dropped-down list, on the screen.
  testing::ScreenPoint RowOnScreen(int index) {
    GtkTreeView* list = DroppedDownList();
    GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
    GdkRectangle cell{};
    gtk_tree_view_get_cell_area(list, path, gtk_tree_view_get_column(list, 0), &cell);
    gtk_tree_path_free(path);
    int x = 0, y = 0;
    gtk_tree_view_convert_bin_window_to_widget_coords(list, cell.x + 20, cell.y + cell.height / 2, &x, &y);
    return testing::OnScreen(GTK_WIDGET(list), x, y);
  }
  // The rectangle of a widget's window on the screen.
  static toolkit::Rect OnScreenRect(GtkWidget* widget) {
    const testing::ScreenPoint origin = testing::OnScreen(widget, 0, 0);
    return toolkit::Rect{origin.x, origin.y, gtk_widget_get_allocated_width(widget),
                         gtk_widget_get_allocated_height(widget)};
  }
  // The box's list is dropped down.
  bool PopupShown() {
    gboolean shown = FALSE;
    g_object_get(Box().widget(), "popup-shown", &shown, nullptr);
    return shown;
  }
  // Makes the list's entry at index the active one, as GTK does when the
  // user picks it.
  void SetActive(int index) { gtk_combo_box_set_active(GTK_COMBO_BOX(Box().widget()), index); }
};

class AddressBox : public ::testing::Test, public BoxWindow {};

// ---------------------------------------------------------------------------
// Enter, case by case.

struct EnterCase {
  const char* name;
  std::string box;
  Texts list;
  std::string box_after;
  std::string navigated;
  Texts list_after;
};

const Texts kFive = {"http://a", "http://b", "http://c", "http://d", "http://e"};

const EnterCase kEnterCases[] = {
    {"EmptyBox", "", {}, "http://", "http://", {"http://"}},
    {"EmptyBoxWhenListHoldsIt", "", {"http://"}, "http://", "http://", {"http://"}},
    {"OneLetter", "h", {}, "http://h", "http://h", {"http://h"}},
    {"FirstSixOfTheWebScheme", "http:/", {}, "http://http:/", "http://http:/", {"http://http:/"}},
    {"WebSchemeWithoutSlashes", "http:", {}, "http://http:", "http://http:", {"http://http:"}},
    {"BareHost", "127.0.0.1:8080/x", {}, "http://127.0.0.1:8080/x", "http://127.0.0.1:8080/x",
     {"http://127.0.0.1:8080/x"}},
    {"Chinese", "\xE4\xBD\xA0\xE5\xA5\xBD", {}, "http://\xE4\xBD\xA0\xE5\xA5\xBD",
     "http://\xE4\xBD\xA0\xE5\xA5\xBD", {"http://\xE4\xBD\xA0\xE5\xA5\xBD"}},
    {"WebScheme", "http://a", {}, "http://a", "http://a", {"http://a"}},
    {"WebSchemeAlone", "http://", {}, "http://", "http://", {"http://"}},
    {"SecureScheme", "https://example.org", {}, "https://example.org", "https://example.org",
     {"https://example.org"}},
    {"SchemeInCapitals", "HTTP://example.org", {}, "HTTP://example.org", "HTTP://example.org",
     {"HTTP://example.org"}},
    {"SecureSchemeInCapitals", "HTTPS://x", {}, "HTTPS://x", "HTTPS://x", {"HTTPS://x"}},
    {"LocalFile", "file:///tmp/a", {}, "file:///tmp/a", "file:///tmp/a", {"file:///tmp/a"}},
    {"LocalFileInMixedCase", "File:///tmp", {}, "File:///tmp", "File:///tmp", {"File:///tmp"}},
    {"StartPage", "tarvenna://home/", {}, "tarvenna://home/", "tarvenna://home/", {"tarvenna://home/"}},
    {"AboutPage", "about:blank", {}, "about:blank", "about:blank", {"about:blank"}},
    // Any other scheme gets "http://" in front like a host name.
    {"FileTransfer", "ftp://x", {}, "http://ftp://x", "http://ftp://x", {"http://ftp://x"}},
    {"BlankBeforeFileTransfer", " ftp://x", {}, "http://ftp://x", "http://ftp://x", {"http://ftp://x"}},
    {"ScriptIsNoScheme", "javascript:alert(1)", {}, "http://javascript:alert(1)",
     "http://javascript:alert(1)", {"http://javascript:alert(1)"}},
    {"PastedScript", "javascript://%0Adocument.body.innerHTML+='x'", {},
     "http://javascript://%0Adocument.body.innerHTML+='x'", "http://javascript://%0Adocument.body.innerHTML+='x'",
     {"http://javascript://%0Adocument.body.innerHTML+='x'"}},
    {"BlankBeforeScheme", " http://example.org", {}, "http://example.org", "http://example.org",
     {"http://example.org"}},
    // White space before the text goes; after it, it stays in the box and
    // the list (the component drops it when it loads the address).
    {"WhiteSpaceBefore", "\t 127.0.0.1/x", {}, "http://127.0.0.1/x", "http://127.0.0.1/x",
     {"http://127.0.0.1/x"}},
    {"WhiteSpaceAfterStays", "127.0.0.1/x \t", {}, "http://127.0.0.1/x \t", "http://127.0.0.1/x \t",
     {"http://127.0.0.1/x \t"}},
    {"WhiteSpaceAroundKeepsTheLast", " http://a  ", {}, "http://a  ", "http://a  ", {"http://a  "}},
    {"IdeographicSpaceAround", "\xE3\x80\x80http://a\xE3\x80\x80", {}, "http://a\xE3\x80\x80",
     "http://a\xE3\x80\x80", {"http://a\xE3\x80\x80"}},
    // The list is compared exactly: letter case and every character count.
    {"CaseDiffersFromEntry", "http://A", {"http://a"}, "http://A", "http://A", {"http://a", "http://A"}},
    {"SlashDiffersFromEntry", "http://a/", {"http://a"}, "http://a/", "http://a/", {"http://a", "http://a/"}},
    // No rule of Unicode makes two different texts equal: a full-width
    // letter, a letter composed or decomposed, a ligature.
    {"FullWidthDiffersFromEntry", "127.0.0.1/\xEF\xBD\x81.html", {"http://127.0.0.1/a.html"},
     "http://127.0.0.1/\xEF\xBD\x81.html", "http://127.0.0.1/\xEF\xBD\x81.html",
     {"http://127.0.0.1/a.html", "http://127.0.0.1/\xEF\xBD\x81.html"}},
    {"ComposedDiffersFromDecomposed", "http://caf\xC3\xA9", {"http://cafe\xCC\x81"}, "http://caf\xC3\xA9",
     "http://caf\xC3\xA9", {"http://cafe\xCC\x81", "http://caf\xC3\xA9"}},
    {"DecomposedDiffersFromComposed", "http://cafe\xCC\x81", {"http://caf\xC3\xA9"}, "http://cafe\xCC\x81",
     "http://cafe\xCC\x81", {"http://caf\xC3\xA9", "http://cafe\xCC\x81"}},
    {"LigatureDiffersFromLetters", "http://\xEF\xAC\x81le", {"http://file"}, "http://\xEF\xAC\x81le",
     "http://\xEF\xAC\x81le", {"http://file", "http://\xEF\xAC\x81le"}},
    {"LettersDifferFromLigature", "http://file", {"http://\xEF\xAC\x81le"}, "http://file", "http://file",
     {"http://\xEF\xAC\x81le", "http://file"}},
    {"EqualOnlyAfterCompletion", "127.0.0.1/x", {"http://127.0.0.1/x"}, "http://127.0.0.1/x",
     "http://127.0.0.1/x", {"http://127.0.0.1/x"}},
    {"EqualOnlyAfterTrimming", " http://a", {"http://a"}, "http://a", "http://a", {"http://a"}},
    {"TrailingBlankDiffersFromEntry", "http://a ", {"http://a"}, "http://a ", "http://a ", {"http://a", "http://a "}},
    {"ThirdOfFive", "http://c", kFive, "http://c", "http://c", kFive},
    {"FirstOfFive", "http://a", kFive, "http://a", "http://a", kFive},
    {"LastOfFive", "http://e", kFive, "http://e", "http://e", kFive},
    {"NewAfterFive", "f", kFive, "http://f", "http://f",
     {"http://a", "http://b", "http://c", "http://d", "http://e", "http://f"}},
};

class Enter : public ::testing::TestWithParam<EnterCase> {};

// Enter acts the same whatever modifier keys are held with it (none, Shift,
// Ctrl, Alt, all three); each try gets a window of its own, since nothing
// empties the list.
TEST_P(Enter, CompletesOpensAndRemembers) {
  const EnterCase& c = GetParam();
  for (int shift : {0, 1, 2, 4, 7}) {
    SCOPED_TRACE("modifier state " + std::to_string(shift));
    BoxWindow box;
    box.Fill(c.list);
    box.Box().SetText(c.box);

    box.window.Combo1_KeyDown(toolkit::kKeyEnter, static_cast<std::int16_t>(shift));

    EXPECT_EQ(box.Box().Text(), c.box_after);
    EXPECT_EQ(box.fake->calls, BoxWindow::Navigations({c.navigated}));
    EXPECT_EQ(box.List(), c.list_after);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, Enter, ::testing::ValuesIn(kEnterCases),
                         [](const ::testing::TestParamInfo<EnterCase>& info) { return info.param.name; });

TEST_F(AddressBox, EnterTwiceOpensTwiceAndRemembersOnce) {
  Box().SetText("127.0.0.1/x");
  window.Combo1_KeyDown(toolkit::kKeyEnter, 0);
  window.Combo1_KeyDown(toolkit::kKeyEnter, 0);
  EXPECT_EQ(fake->calls, Navigations({"http://127.0.0.1/x", "http://127.0.0.1/x"}));
  EXPECT_EQ(List(), Texts{"http://127.0.0.1/x"});
  EXPECT_EQ(Box().Text(), "http://127.0.0.1/x");
}

// The steps after opening read the box anew: an engine that rewrites the
// box while it opens (as a page's title does, any time) decides what is
// searched for and remembered.
TEST_F(AddressBox, EnterSearchesAndRemembersWhatTheBoxHoldsAfterOpening) {
  const struct {
    const char* name;
    Texts list;
    Texts list_after;
  } cases[] = {
      {"not remembered yet", {"http://typed"}, {"http://typed", "http://rewritten"}},
      {"remembered already", {"http://rewritten"}, {"http://rewritten"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoxWindow box;
    box.Fill(c.list);
    box.fake->on_call = [&](const FakeComponent&, const std::string& call) {
      if (call.rfind("Navigate ", 0) == 0) box.Box().SetText("http://rewritten");
    };
    box.Box().SetText("typed");

    box.window.Combo1_KeyDown(toolkit::kKeyEnter, 0);

    EXPECT_EQ(box.fake->calls, BoxWindow::Navigations({"http://typed"}));
    EXPECT_EQ(box.List(), c.list_after);
    EXPECT_EQ(box.Box().Text(), "http://rewritten");
  }
}

TEST_F(AddressBox, OtherKeysDoNothing) {
  Fill({"http://a"});
  // Letters, Tab, Escape, space, arrows, Backspace, F1, an unknown key;
  // and codes that are 13 in a byte or a character but not as a key code.
  for (std::int16_t key : {65, 9, 27, 32, 40, 8, 112, 0, 10, 269, -13, 3341}) {
    SCOPED_TRACE(key);
    Box().SetText("example.org");
    window.Combo1_KeyDown(key, 0);
    window.Combo1_KeyDown(key, toolkit::kShiftMask | toolkit::kCtrlMask);
    EXPECT_EQ(Box().Text(), "example.org");
    EXPECT_EQ(fake->calls, Texts{});
    EXPECT_EQ(List(), Texts{"http://a"});
  }
}

// Positions are 16-bit, so the list cannot grow past 32767 entries: Enter
// still opens what was typed and the list stays as it is.
TEST_F(AddressBox, EnterOnAFullList) {
  // Shown, the box drops its list down as a list, which appends at once
  // (GTK's menu drop-down costs each append as much as the list is long).
  ShowWithFocusInBox();
  for (int i = 0; i < toolkit::ComboBox::kMaxEntries; ++i) Box().AddItem("http://" + std::to_string(i));
  ASSERT_EQ(Box().ListCount(), toolkit::ComboBox::kMaxEntries);

  Box().SetText("new.example");
  window.Combo1_KeyDown(toolkit::kKeyEnter, 0);
  Box().SetText("http://32766");
  window.Combo1_KeyDown(toolkit::kKeyEnter, 0);

  EXPECT_EQ(fake->calls, Navigations({"http://new.example", "http://32766"}));
  EXPECT_EQ(Box().ListCount(), toolkit::ComboBox::kMaxEntries);
  EXPECT_EQ(Box().List(0), "http://0");
  EXPECT_EQ(Box().List(toolkit::ComboBox::kMaxEntries - 1), "http://32766");
  EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_combo_box_get_model(GTK_COMBO_BOX(Box().widget())), nullptr),
            toolkit::ComboBox::kMaxEntries);
}

// The open fails: the handler ends there, so nothing is remembered, and the
// failure reaches the error report once.
TEST_F(AddressBox, FailingOpenIsReportedAndNotRemembered) {
  ShowWithFocusInBox();
  fake->failing = {"Navigate"};
  testing::FailureRecorder failures;
  Box().SetText("127.0.0.1/x");
  PressKey(GDK_KEY_Return);
  EXPECT_EQ(failures.texts, Texts{"Navigate failed"});
  EXPECT_EQ(fake->calls, Navigations({"http://127.0.0.1/x"}));
  EXPECT_EQ(Box().Text(), "http://127.0.0.1/x");
  EXPECT_EQ(List(), Texts{});
}

// ---------------------------------------------------------------------------
// Real key presses on the box.

struct KeyPress {
  const char* name;
  unsigned keyval;
  unsigned state;
};

class EnterKey : public AddressBox, public ::testing::WithParamInterface<KeyPress> {};

// Both Enter keys, with and without modifiers, reach the handler and the
// box's own handling, and press no button: none is the window's default.
TEST_P(EnterKey, OpensAndPressesNoButton) {
  ShowWithFocusInBox();
  int clicks = 0;
  const auto count = +[](GtkWidget*, gpointer n) { ++*static_cast<int*>(n); };
  for (toolkit::PictureButton* button : {&window.Command1(), &window.Command2(), &window.Command3(),
                                         &window.Command4(), &window.Command5(), &window.Command6()})
    g_signal_connect_after(button->widget(), "clicked", G_CALLBACK(count), &clicks);
  int activations = 0;
  g_signal_connect_after(Box().Entry(), "activate", G_CALLBACK(count), &activations);

  Fill({"http://a"});
  Box().SetText("127.0.0.1:8080/x");

  PressKey(GetParam().keyval, GetParam().state);
  // A button pressed from the keyboard says "clicked" only once its pressed
  // look has been seen, a moment later.
  testing::RunFor(600ms);

  EXPECT_EQ(fake->calls, Navigations({"http://127.0.0.1:8080/x"}));
  EXPECT_EQ(List(), (Texts{"http://a", "http://127.0.0.1:8080/x"}));
  EXPECT_EQ(Box().Text(), "http://127.0.0.1:8080/x");
  EXPECT_EQ(clicks, 0);
  // The box saw the key for itself too (an entry "activates" on Enter
  // alone, with no modifier held).
  EXPECT_EQ(activations, GetParam().state == 0 ? 1 : 0);
  EXPECT_EQ(gtk_window_get_focus(testing::GtkWindowOf(window)), Box().Entry());
}

INSTANTIATE_TEST_SUITE_P(Keys, EnterKey,
                         ::testing::Values(KeyPress{"Return", GDK_KEY_Return, 0},
                                           KeyPress{"KeypadEnter", GDK_KEY_KP_Enter, 0},
                                           KeyPress{"ShiftReturn", GDK_KEY_Return, GDK_SHIFT_MASK},
                                           KeyPress{"CtrlReturn", GDK_KEY_Return, GDK_CONTROL_MASK},
                                           KeyPress{"ShiftKeypadEnter", GDK_KEY_KP_Enter, GDK_SHIFT_MASK},
                                           KeyPress{"CtrlKeypadEnter", GDK_KEY_KP_Enter, GDK_CONTROL_MASK}),
                         [](const ::testing::TestParamInfo<KeyPress>& info) { return info.param.name; });

// Typed letters go into the box unchanged and open nothing.
TEST_F(AddressBox, TypedKeysReachTheBox) {
  ShowWithFocusInBox();
  std::vector<std::pair<std::int16_t, std::int16_t>> seen;
  Box().KeyDown.Connect([&](std::int16_t key, std::int16_t shift) { seen.push_back({key, shift}); });

  PressKey(GDK_KEY_a);
  PressKey(GDK_KEY_B, GDK_SHIFT_MASK);
  PressKey(GDK_KEY_1);
  PressKey(GDK_KEY_period);

  EXPECT_EQ(Box().Text(), "aB1.");
  EXPECT_EQ(fake->calls, Texts{});
  EXPECT_EQ(List(), Texts{});
  using Seen = std::vector<std::pair<std::int16_t, std::int16_t>>;
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(Seen(seen.begin(), seen.begin() + 3), (Seen{{65, 0}, {66, toolkit::kShiftMask}, {49, 0}}));
}

// ---------------------------------------------------------------------------
// Choosing a remembered entry.

// GTK makes the chosen row the active one when the user picks it from the
// list; that alone opens it, exactly as it stands.
TEST_F(AddressBox, ChoosingAnEntryOpensIt) {
  const Texts list = {"http://a", "https://B", "about:blank"};
  Fill(list);
  Box().SetText("typed");

  SetActive(1);
  EXPECT_EQ(Box().Text(), "https://B");
  EXPECT_EQ(fake->calls, Navigations({"https://B"}));

  SetActive(0);
  SetActive(2);
  EXPECT_EQ(fake->calls, Navigations({"https://B", "http://a", "about:blank"}));
  EXPECT_EQ(Box().Text(), "about:blank");
  EXPECT_EQ(List(), list);
}

// The user drops the list down with the pointer and clicks an entry, twice
// the same one: each choice opens it, exactly as it stands, and the box
// holds it when it tells.
TEST_F(AddressBox, ChoosingTheSameEntryTwiceFromTheDropDown) {
  ShowWithFocusInBox();
  ASSERT_TRUE(RunUntil([&] {
    return testing::IsMaximized(window) && gtk_widget_get_allocated_width(window.widget()) == 1024;
  }));
  const Texts list = {"http://a", "http://b", "http://c"};
  Fill(list);
  Texts held;
  Box().Click.Connect([&] { held.push_back(Box().Text()); });
  GtkWidget* arrow = testing::DropDownButton(Box());
  ASSERT_TRUE(arrow);

  for (int time = 0; time < 2; ++time) {
    SCOPED_TRACE(time);
    testing::ClickAt(testing::OnScreen(arrow));
    ASSERT_TRUE(RunUntil([&] { return DroppedDown(); })) << "no list dropped down";
    testing::ClickAt(RowOnScreen(1));
    ASSERT_TRUE(RunUntil([&] { return !PopupShown(); }));
  }

  EXPECT_EQ(fake->calls, Navigations({"http://b", "http://b"}));
  EXPECT_EQ(held, (Texts{"http://b", "http://b"}));
  EXPECT_EQ(Box().Text(), "http://b");
  EXPECT_EQ(List(), list);
}

// The same with the keys: Alt+Down drops the list down from the text at
// its first entry, the arrow keys move in it and Enter chooses; the list
// opens again at the entry chosen last, and Enter chooses it again.
TEST_F(AddressBox, ChoosingTheSameEntryTwiceWithTheKeys) {
  ShowWithFocusInBox();
  ASSERT_TRUE(RunUntil([&] { return testing::IsActive(window); }));
  const Texts list = {"http://a", "http://b", "http://c"};
  Fill(list);
  Texts held;
  Box().Click.Connect([&] { held.push_back(Box().Text()); });
  const struct {
    std::vector<std::string> keys;
  } times[] = {{{"Down", "Return"}}, {{"Return"}}};
  for (const auto& time : times) {
    testing::PressKey("alt+Down");
    ASSERT_TRUE(RunUntil([&] { return DroppedDown(); })) << "no list dropped down";
    for (const std::string& key : time.keys) testing::PressKey(key);
    ASSERT_TRUE(RunUntil([&] { return !PopupShown(); }));
  }
  EXPECT_EQ(fake->calls, Navigations({"http://b", "http://b"}));
  EXPECT_EQ(held, (Texts{"http://b", "http://b"}));
  EXPECT_EQ(List(), list);
  // The keys are the text's again, and Tab goes on to Go: the drop-down
  // button is no stop of its own.
  EXPECT_TRUE(RunUntil([&] { return gtk_widget_has_focus(Box().Entry()); }));
  testing::PressKey("Tab");
  EXPECT_TRUE(RunUntil([&] { return gtk_widget_has_focus(window.Command6().widget()); }));
  testing::PressKey("shift+Tab");
  EXPECT_TRUE(RunUntil([&] { return gtk_widget_has_focus(Box().Entry()); }));
}

// A long list drops down as a list of its own below the box, as wide as
// the box and no lower than the screen, from its first drawing on; it
// scrolls down to its last entry, which can be chosen. So in the program's
// first window and in one opened after it.
TEST(AddressBoxList, ALongListDropsDownBelowTheBoxWithinTheScreen) {
  for (int w = 0; w < 2; ++w) {
    SCOPED_TRACE(w == 0 ? "first window" : "second window");
    BoxWindow in;
    in.ShowWithFocusInBox();
    ASSERT_TRUE(RunUntil([&] {
      return testing::IsActive(in.window) && testing::IsMaximized(in.window) &&
             gtk_widget_get_allocated_width(in.window.widget()) == 1024;
    }));
    Texts list;
    for (int i = 0; i < 200; ++i) list.push_back("http://127.0.0.1/page/" + std::to_string(i));
    in.Fill(list);
    // As entries come, one Enter at a time: GTK is done with them by the
    // time the user drops the list down.
    ASSERT_TRUE(RunUntil([] { return !g_main_context_pending(nullptr); }));
    ASSERT_TRUE(in.DroppedDownList()) << "the box drops down no list";
    GtkWidget* shown = gtk_widget_get_toplevel(GTK_WIDGET(in.DroppedDownList()));
    struct Seen {
      int tallest = 0, drawn = 0;
    } seen;
    base::SignalConnection allocated(shown, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* a, gpointer s) {
                                       auto* seen = static_cast<Seen*>(s);
                                       seen->tallest = std::max(seen->tallest, a->height);
                                     }),
                                     &seen, G_CONNECT_AFTER);
    // Before the list's own drawing, as a window's first drawing is told.
    base::SignalConnection drawing(shown, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer s) -> gboolean {
                                     ++static_cast<Seen*>(s)->drawn;
                                     return FALSE;
                                   }),
                                   &seen);
    const int& tallest = seen.tallest;
    const int& drawn = seen.drawn;
    GtkWidget* arrow = testing::DropDownButton(in.Box());
    ASSERT_TRUE(arrow);
    testing::ClickAt(testing::OnScreen(arrow));
    ASSERT_TRUE(RunUntil([&] { return in.DroppedDown() && drawn > 0; })) << "no list dropped down";
    testing::Screenshot(std::string("address-list-dropped-down-") + (w == 0 ? "first" : "second"));

    const toolkit::Rect box = BoxWindow::OnScreenRect(in.Box().widget()), dropped = BoxWindow::OnScreenRect(shown);
    EXPECT_EQ(dropped.x, box.x);
    EXPECT_EQ(dropped.width, box.width);
    EXPECT_NEAR(dropped.y, box.y + box.height, 2) << "the list is not just below the box";
    EXPECT_LE(dropped.y + tallest, 768)
        << "the list went on below the screen, " << tallest << " pixels high";

    testing::PressKey("End");
    EXPECT_TRUE(RunUntil([&] {
      GtkTreePath *first = nullptr, *last = nullptr;
      bool seen = false;
      if (gtk_tree_view_get_visible_range(in.DroppedDownList(), &first, &last))
        seen = gtk_tree_path_get_indices(last)[0] == 199;
      if (first) gtk_tree_path_free(first);
      if (last) gtk_tree_path_free(last);
      return seen;
    })) << "the last entry never came into sight";
    testing::PressKey("Return");
    ASSERT_TRUE(RunUntil([&] { return !in.PopupShown(); }));
    EXPECT_EQ(in.fake->calls, BoxWindow::Navigations({"http://127.0.0.1/page/199"}));
    EXPECT_EQ(in.List(), list);
  }
}

// Down and Up in the text step through the list, each step a choice that
// opens its entry; typing over it afterwards chooses nothing.
TEST_F(AddressBox, ArrowKeysStepThroughTheList) {
  ShowWithFocusInBox();
  const Texts list = {"http://a", "http://b", "http://c"};
  Fill(list);
  Box().SetText("typed");

  PressKey(GDK_KEY_Down);
  PressKey(GDK_KEY_Down);
  PressKey(GDK_KEY_Down);
  PressKey(GDK_KEY_Down);  // past the last: nothing
  PressKey(GDK_KEY_Up);
  EXPECT_EQ(fake->calls, Navigations({"http://a", "http://b", "http://c", "http://b"}));
  EXPECT_EQ(Box().Text(), "http://b");

  PressKey(GDK_KEY_x);
  PressKey(GDK_KEY_BackSpace);
  EXPECT_EQ(Box().Text(), "http://b");
  EXPECT_EQ(fake->calls.size(), 4u);
  EXPECT_EQ(List(), list);
}

// GTK says the box changed on every keystroke and whenever code sets its
// text; none of that is a choice, also when the text equals an entry.
TEST_F(AddressBox, TypingOrSettingTheTextOpensNothing) {
  Fill({"http://a", "http://b"});
  Box().SetText("http://b");
  Box().SetText("");
  Box().SetText("http://a");
  int position = 0;
  gtk_editable_insert_text(GTK_EDITABLE(Box().Entry()), "x", 1, &position);
  gtk_editable_delete_text(GTK_EDITABLE(Box().Entry()), 0, 1);
  EXPECT_EQ(fake->calls, Texts{});
  EXPECT_EQ(List(), (Texts{"http://a", "http://b"}));
}

// After a choice, typing still opens nothing, and Enter on the chosen entry
// opens it once more without remembering it twice.
TEST_F(AddressBox, TypingAfterAChoiceOpensNothing) {
  ShowWithFocusInBox();
  Fill({"http://a", "http://b"});
  SetActive(1);
  fake->calls.clear();

  PressKey(GDK_KEY_End);
  PressKey(GDK_KEY_BackSpace);
  PressKey(GDK_KEY_b);
  EXPECT_EQ(Box().Text(), "http://b");
  EXPECT_EQ(fake->calls, Texts{});

  PressKey(GDK_KEY_Return);
  EXPECT_EQ(fake->calls, Navigations({"http://b"}));
  EXPECT_EQ(List(), (Texts{"http://a", "http://b"}));
}

TEST_F(AddressBox, FailingChoiceIsReportedOnce) {
  Fill({"http://a"});
  fake->failing = {"Navigate"};
  testing::FailureRecorder failures;
  SetActive(0);
  EXPECT_EQ(failures.texts, Texts{"Navigate failed"});
  EXPECT_EQ(List(), Texts{"http://a"});
}

}  // namespace
}  // namespace tarvenna
