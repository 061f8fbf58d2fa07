#include "toolkit/combo_box.h"

#include <stdexcept>

#include <gtkmm/entry.h>
#include <gtkmm/togglebutton.h>

#include "toolkit/keys.h"
#include "toolkit/simplified_chinese.h"
#include "toolkit/style.h"

namespace tarvenna::toolkit {

namespace {

// What a key can make the text do through its key bindings: move, delete,
// use the clipboard, switch overwriting, open its menu or help, take an
// emoji, activate. A key does none of this when the input method takes it.
constexpr const char* kTextActs[] = {"activate",         "move-cursor",   "insert-at-cursor", "delete-from-cursor",
                                     "backspace",        "cut-clipboard", "copy-clipboard",   "paste-clipboard",
                                     "toggle-overwrite", "insert-emoji",  "popup-menu",       "show-help"};

void KeepButtonOutOfFocus(Gtk::Container& container) {
  container.forall([](Gtk::Widget& child) {
    if (dynamic_cast<Gtk::ToggleButton*>(&child)) child.set_can_focus(false);
    else if (auto inner = dynamic_cast<Gtk::Container*>(&child)) KeepButtonOutOfFocus(*inner);
  });
}

}  // namespace

ComboBox::ComboBox(const Glib::ustring& name) : Gtk::ComboBoxText(true) {
  get_style_context()->add_class(kAddressBoxClass);
  Gtk::Entry* entry = get_entry();
  // A screen reader names the box, and the text in it, by what it is for.
  for (GtkWidget* named : {GTK_WIDGET(gobj()), GTK_WIDGET(entry->gobj())})
    atk_object_set_name(gtk_widget_get_accessible(named), name.c_str());
  MarkSimplifiedChinese(entry->gobj());
  // And the list's entries, as it draws them.
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(gobj()));
  for (GList* cell = cells; cell; cell = cell->next)
    if (GTK_IS_CELL_RENDERER_TEXT(cell->data)) MarkSimplifiedChinese(GTK_CELL_RENDERER_TEXT(cell->data));
  g_list_free(cells);
  entry->set_activates_default(false);
  // The entry hands each key to the input method first, then to its key
  // bindings; what is left goes on to the box's own keys (the arrows that
  // step through the list) and the window's. Which of them the key reached
  // is known once the entry is done with it.
  entry->signal_key_press_event().connect(sigc::mem_fun(*this, &ComboBox::OnKeyPress), false);
  entry->signal_key_press_event().connect(sigc::mem_fun(*this, &ComboBox::OnKeyLeftAlone), true);
  entry->signal_event_after().connect(sigc::mem_fun(*this, &ComboBox::OnKeyDone));
  entry->signal_insert_text().connect(sigc::mem_fun(*this, &ComboBox::OnInsertText), false);
  auto reached = +[](gpointer self) { static_cast<ComboBox*>(self)->Reached(); };
  for (const char* act : kTextActs)
    text_acts_.emplace_back(entry->gobj(), act, G_CALLBACK(reached), this, G_CONNECT_SWAPPED);
  signal_changed().connect(sigc::mem_fun(*this, &ComboBox::OnChanged));
  entry->signal_changed().connect(sigc::mem_fun(*this, &ComboBox::OnTextChanged));
  property_popup_shown().signal_changed().connect(sigc::mem_fun(*this, &ComboBox::OnPopupShown));
  // The box is one Tab stop: its drop-down button, which GTK makes a stop of
  // its own once the list has entries, stays out of the focus order (Alt+Down
  // still opens the list from the text).
  KeepButtonOutOfFocus(*this);
}

Glib::ustring ComboBox::Text() const { return get_entry()->get_text(); }

void ComboBox::SetText(const Glib::ustring& text) {
  get_entry()->set_text(text);
  edited_ = false;
}

std::int16_t ComboBox::ListCount() const { return count_; }

Glib::ustring ComboBox::List(std::int16_t index) const {
  if (index < 0 || index >= count_) throw std::out_of_range("address list index");
  auto model = get_model();
  auto row = model->children()[static_cast<unsigned>(index)];
  Glib::ustring text;
  row.get_value(get_entry_text_column(), text);
  return text;
}

void ComboBox::AddItem(const Glib::ustring& text) {
  if (count_ >= kMaxEntries) return;
  append(text);
  ++count_;
}

bool ComboBox::UserEditing() const { return edited_ && get_entry()->is_focus(); }

void ComboBox::EndUserEdit() { edited_ = false; }

void ComboBox::FocusText() {
  Gtk::Entry* entry = get_entry();
  entry->grab_focus();
  entry->select_region(0, -1);
}

bool ComboBox::OnKeyPress(GdkEventKey* event) {
  pressed_ = Pressed{event->keyval, false};
  return false;
}

// Neither the input method nor the text's key bindings took the key.
bool ComboBox::OnKeyLeftAlone(GdkEventKey*) {
  Reached();
  return false;
}

// The input method typed the key as its own character, as it does with
// every key it does not compose (GTK's own input method too). What it
// commits of a composition is other text, or comes with no key at all.
void ComboBox::OnInsertText(const Glib::ustring& text, int*) {
  if (!pressed_) return;
  const gunichar typed = gdk_keyval_to_unicode(pressed_->keyval);
  if (typed && text == Glib::ustring(1, typed)) Reached();
}

void ComboBox::Reached() {
  if (pressed_) pressed_->reached = true;
}

// Enter sends what was typed, so the edit ends before anyone hears of it.
void ComboBox::OnKeyDone(GdkEvent* event) {
  if (event->type != GDK_KEY_PRESS || !pressed_) return;
  const bool reached = pressed_->reached;
  pressed_.reset();
  if (!reached) return;
  const std::int16_t key_code = KeyCode(event->key.keyval);
  if (key_code == kKeyEnter) edited_ = false;
  KeyDown(key_code, ShiftState(event->key.state));
}

// GTK says "changed" on every keystroke and whenever code sets the text;
// only a chosen row makes an entry active, picked from the drop-down or
// stepped to with the arrow keys in the text. The row stays active, so the
// arrow keys step on from it.
void ComboBox::OnChanged() {
  if (get_active_row_number() < 0) return;
  edited_ = false;
  Click();
}

// Every change of the text that SetText or a chosen entry does not undo at
// once is the user's: typing, deleting, pasting, dropping. GTK puts a
// chosen entry into the text just before it says the box changed, so that
// change too is undone in OnChanged.
void ComboBox::OnTextChanged() { edited_ = true; }

// GTK tells no choice of the row that is active already: letting go of it
// as the list drops down makes choosing the same row again a change.
void ComboBox::OnPopupShown() {
  if (property_popup_shown().get_value() && get_active_row_number() >= 0) set_active(-1);
}

}  // namespace tarvenna::toolkit
