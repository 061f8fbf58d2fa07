#include "toolkit/combo_box.h"

#include <stdexcept>

#include <gtkmm/entry.h>
#include <gtkmm/togglebutton.h>

#include "toolkit/keys.h"
#include "toolkit/simplified_chinese.h"
#include "toolkit/style.h"

namespace tarvenna::toolkit {

namespace {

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
  entry->signal_key_press_event().connect(sigc::mem_fun(*this, &ComboBox::OnKeyPress), false);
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

// Enter sends what was typed, so the edit ends before anyone hears of it.
bool ComboBox::OnKeyPress(GdkEventKey* event) {
  const std::int16_t key_code = KeyCode(event->keyval);
  if (key_code == kKeyEnter) edited_ = false;
  KeyDown(key_code, ShiftState(event->state));
  return false;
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
