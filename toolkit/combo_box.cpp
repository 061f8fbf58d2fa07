#include "toolkit/combo_box.h"

#include <stdexcept>
#include <vector>

#include <gtk/gtk.h>
#include <gtkmm/entry.h>
#include <gtkmm/selectiondata.h>
#include <gtkmm/togglebutton.h>

#include "toolkit/keys.h"
#include "toolkit/style.h"

namespace tarvenna::toolkit {

namespace {

// What a drop onto the text brings: an address, or text.
constexpr guint kDroppedAddress = 1;

// An address dropped is asked for before text: a link dragged from a page
// brings its address, not the words it shows.
void TakeAddressesFirst(Gtk::Entry& entry) {
  GtkWidget* widget = GTK_WIDGET(entry.gobj());
  GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_uri_targets(targets, kDroppedAddress);
  int count = 0;
  GtkTargetEntry* text = gtk_target_table_new_from_list(gtk_drag_dest_get_target_list(widget), &count);
  for (int i = 0; i < count; ++i)
    gtk_target_list_add(targets, gdk_atom_intern(text[i].target, FALSE), text[i].flags, text[i].info);
  gtk_target_table_free(text, count);
  gtk_drag_dest_set_target_list(widget, targets);
  gtk_target_list_unref(targets);
}

void KeepButtonOutOfFocus(Gtk::Container& container) {
  container.forall([](Gtk::Widget& child) {
    if (dynamic_cast<Gtk::ToggleButton*>(&child)) child.set_can_focus(false);
    else if (auto inner = dynamic_cast<Gtk::Container*>(&child)) KeepButtonOutOfFocus(*inner);
  });
}

}  // namespace

ComboBox::ComboBox() : Gtk::ComboBoxText(true) {
  get_style_context()->add_class(kAddressBoxClass);
  Gtk::Entry* entry = get_entry();
  entry->set_activates_default(false);
  entry->signal_key_press_event().connect(sigc::mem_fun(*this, &ComboBox::OnKeyPress), false);
  signal_changed().connect(sigc::mem_fun(*this, &ComboBox::OnChanged));
  entry->signal_changed().connect(sigc::mem_fun(*this, &ComboBox::OnTextChanged));
  property_popup_shown().signal_changed().connect(sigc::mem_fun(*this, &ComboBox::OnPopupShown));
  signal_style_updated().connect(sigc::mem_fun(*this, &ComboBox::ReadyTheList));
  signal_map().connect(sigc::mem_fun(*this, &ComboBox::ReadyTheList));
  signal_unmap().connect(sigc::mem_fun(*this, &ComboBox::PutTheListAway));
  TakeAddressesFirst(*entry);
  entry->signal_drag_data_received().connect(sigc::mem_fun(*this, &ComboBox::OnAddressDropped), false);
  entry->signal_drag_data_received().connect(sigc::mem_fun(*this, &ComboBox::OnDropped));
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

// A dropped address replaces the text; the entry itself knows no addresses,
// so it does not hear of this drop.
void ComboBox::OnAddressDropped(const Glib::RefPtr<Gdk::DragContext>& context, int, int,
                                const Gtk::SelectionData& data, guint info, guint time) {
  if (info != kDroppedAddress) return;
  Gtk::Entry* entry = get_entry();
  g_signal_stop_emission_by_name(entry->gobj(), "drag-data-received");
  const std::vector<Glib::ustring> addresses = data.get_uris();
  if (addresses.empty()) return context->drag_finish(false, false, time);
  entry->set_text(addresses.front());
  OnDropped(context, 0, 0, data, info, time);
  entry->set_position(-1);
  context->drag_finish(true, false, time);
}

// What is dropped is the user's edit, as if typed: it waits in the box for
// Enter, which wants the focus there.
void ComboBox::OnDropped(const Glib::RefPtr<Gdk::DragContext>&, int, int, const Gtk::SelectionData&, guint,
                         guint) {
  if (!get_entry()->has_focus()) get_entry()->grab_focus_without_selecting();
}

// The style sheet has the list drop down as a list. GTK measures the
// entries of a list only once it has been made ready for the screen, then
// a little at a time while the program is idle; before that it takes the
// list for empty: its first drop-down was laid out far taller than the
// screen, and every entry was measured at once (a third of a second for
// 10,000). So the list is ready while the box is on the screen, and only
// then: a closed window's list is not measured on.
GtkWidget* ComboBox::DropDownList() {
  AtkObject* accessible = gtk_combo_box_get_popup_accessible(GTK_COMBO_BOX(gobj()));
  GtkWidget* list = accessible ? gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible)) : nullptr;
  return GTK_IS_TREE_VIEW(list) ? list : nullptr;
}

void ComboBox::ReadyTheList() {
  GtkWidget* list = DropDownList();
  if (list && get_mapped() && !gtk_widget_get_realized(list)) gtk_widget_realize(list);
}

void ComboBox::PutTheListAway() {
  GtkWidget* list = DropDownList();
  if (list && gtk_widget_get_realized(list)) gtk_widget_unrealize(list);
}

// GTK tells no choice of the row that is active already: letting go of it
// as the list drops down makes choosing the same row again a change.
void ComboBox::OnPopupShown() {
  if (property_popup_shown().get_value() && get_active_row_number() >= 0) set_active(-1);
}

}  // namespace tarvenna::toolkit
