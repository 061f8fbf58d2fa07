#include "toolkit/combo_box.h"

#include <gtk/gtk.h>

#include <cstring>
#include <stdexcept>

#include "base/failure.h"
#include "base/g_unique.h"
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

// What a drop onto the text brings: an address, or text.
constexpr guint kDroppedAddress = 1;

// An address dropped is asked for before text: a link dragged from a page
// brings its address, not the words it shows.
void TakeAddressesFirst(GtkWidget* entry) {
  GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_uri_targets(targets, kDroppedAddress);
  int count = 0;
  GtkTargetEntry* text = gtk_target_table_new_from_list(gtk_drag_dest_get_target_list(entry), &count);
  for (int i = 0; i < count; ++i)
    gtk_target_list_add(targets, gdk_atom_intern(text[i].target, FALSE), text[i].flags, text[i].info);
  gtk_target_table_free(text, count);
  gtk_drag_dest_set_target_list(entry, targets);
  gtk_target_list_unref(targets);
}

void KeepButtonOutOfFocus(GtkWidget* widget, gpointer) {
  if (GTK_IS_TOGGLE_BUTTON(widget)) gtk_widget_set_can_focus(widget, FALSE);
  else if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), KeepButtonOutOfFocus, nullptr);
}

}  // namespace

ComboBox::ComboBox(const std::string& name) : Control(gtk_combo_box_text_new_with_entry()) {
  AddStyleClass(widget(), kAddressBoxClass);
  GtkWidget* entry = Entry();
  // A screen reader names the box, and the text in it, by what it is for.
  for (GtkWidget* named : {widget(), entry}) atk_object_set_name(gtk_widget_get_accessible(named), name.c_str());
  MarkSimplifiedChinese(GTK_ENTRY(entry));
  // And the list's entries, as it draws them.
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(widget()));
  for (GList* cell = cells; cell; cell = cell->next)
    if (GTK_IS_CELL_RENDERER_TEXT(cell->data)) MarkSimplifiedChinese(GTK_CELL_RENDERER_TEXT(cell->data));
  g_list_free(cells);
  gtk_entry_set_activates_default(GTK_ENTRY(entry), FALSE);
  // The entry hands each key to the input method first, then to its key
  // bindings; what is left goes on to the box's own keys (the arrows that
  // step through the list) and the window's. Which of them the key reached
  // is known once the entry is done with it.
  key_pressed_ = base::SignalConnection(entry, "key-press-event", G_CALLBACK(KeyPressed), this);
  key_left_alone_ = base::SignalConnection(entry, "key-press-event", G_CALLBACK(KeyLeftAlone), this, G_CONNECT_AFTER);
  key_done_ = base::SignalConnection(entry, "event-after", G_CALLBACK(KeyDone), this);
  text_inserted_ = base::SignalConnection(entry, "insert-text", G_CALLBACK(TextInserted), this);
  auto reached = +[](gpointer self) { static_cast<ComboBox*>(self)->Reached(); };
  for (const char* act : kTextActs) text_acts_.emplace_back(entry, act, G_CALLBACK(reached), this, G_CONNECT_SWAPPED);
  changed_ = base::SignalConnection(widget(), "changed", G_CALLBACK(Changed), this);
  text_changed_ = base::SignalConnection(entry, "changed", G_CALLBACK(TextChanged), this);
  popup_shown_ = base::SignalConnection(widget(), "notify::popup-shown", G_CALLBACK(PopupShown), this);
  list_readied_ = base::SignalConnection(widget(), "style-updated", G_CALLBACK(ReadyTheList), nullptr);
  list_mapped_ = base::SignalConnection(widget(), "map", G_CALLBACK(ReadyTheList), nullptr);
  list_unmapped_ = base::SignalConnection(widget(), "unmap", G_CALLBACK(PutTheListAway), nullptr);
  TakeAddressesFirst(entry);
  address_dropped_ = base::SignalConnection(entry, "drag-data-received", G_CALLBACK(AddressDropped), this);
  dropped_ = base::SignalConnection(entry, "drag-data-received", G_CALLBACK(Dropped), this, G_CONNECT_AFTER);
  // The box is one Tab stop: its drop-down button, which GTK makes a stop of
  // its own once the list has entries, stays out of the focus order (Alt+Down
  // still opens the list from the text).
  gtk_container_forall(GTK_CONTAINER(widget()), KeepButtonOutOfFocus, nullptr);
}

GtkWidget* ComboBox::Entry() const { return gtk_bin_get_child(GTK_BIN(widget())); }

std::string ComboBox::Text() const { return gtk_entry_get_text(GTK_ENTRY(Entry())); }

void ComboBox::SetText(const std::string& text) {
  gtk_entry_set_text(GTK_ENTRY(Entry()), text.c_str());
  edited_ = false;
}

std::int16_t ComboBox::ListCount() const { return count_; }

std::string ComboBox::List(std::int16_t index) const {
  if (index < 0 || index >= count_) throw std::out_of_range("address list index");
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(widget()));
  GtkTreeIter row;
  if (!gtk_tree_model_iter_nth_child(model, &row, nullptr, index)) throw std::out_of_range("address list index");
  char* text = nullptr;
  gtk_tree_model_get(model, &row, gtk_combo_box_get_entry_text_column(GTK_COMBO_BOX(widget())), &text, -1);
  base::GUnique<char> held(text);
  return text ? text : "";
}

void ComboBox::AddItem(const std::string& text) {
  if (count_ >= kMaxEntries) return;
  gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(widget()), text.c_str());
  ++count_;
}

bool ComboBox::UserEditing() const { return edited_ && gtk_widget_is_focus(Entry()); }

void ComboBox::EndUserEdit() { edited_ = false; }

void ComboBox::FocusText() {
  gtk_widget_grab_focus(Entry());
  gtk_editable_select_region(GTK_EDITABLE(Entry()), 0, -1);
}

gboolean ComboBox::KeyPressed(GtkWidget*, GdkEventKey* event, gpointer self) {
  static_cast<ComboBox*>(self)->pressed_ = Pressed{event->keyval, false};
  return FALSE;
}

// Neither the input method nor the text's key bindings took the key.
gboolean ComboBox::KeyLeftAlone(GtkWidget*, GdkEventKey*, gpointer self) {
  static_cast<ComboBox*>(self)->Reached();
  return FALSE;
}

// The input method typed the key as its own character, as it does with
// every key it does not compose (GTK's own input method too). What it
// commits of a composition is other text, or comes with no key at all.
void ComboBox::TextInserted(GtkEditable*, char* text, int length, int*, gpointer data) {
  auto* self = static_cast<ComboBox*>(data);
  if (!self->pressed_) return;
  const gunichar typed = gdk_keyval_to_unicode(self->pressed_->keyval);
  if (!typed) return;
  char own[6];
  const int own_length = g_unichar_to_utf8(typed, own);
  const int given = length < 0 ? static_cast<int>(strlen(text)) : length;
  if (given == own_length && memcmp(text, own, static_cast<size_t>(own_length)) == 0) self->Reached();
}

void ComboBox::Reached() {
  if (pressed_) pressed_->reached = true;
}

// Enter sends what was typed, so the edit ends before anyone hears of it.
void ComboBox::KeyDone(GtkWidget*, GdkEvent* event, gpointer data) {
  auto* self = static_cast<ComboBox*>(data);
  if (event->type != GDK_KEY_PRESS || !self->pressed_) return;
  const bool reached = self->pressed_->reached;
  self->pressed_.reset();
  if (!reached) return;
  base::FromC([&] {
    const std::int16_t key_code = KeyCode(event->key.keyval);
    if (key_code == kKeyEnter) self->edited_ = false;
    self->KeyDown(key_code, ShiftState(event->key.state));
  });
}

// GTK says "changed" on every keystroke and whenever code sets the text;
// only a chosen row makes an entry active, picked from the drop-down or
// stepped to with the arrow keys in the text. The row stays active, so the
// arrow keys step on from it.
void ComboBox::Changed(GtkWidget* box, gpointer data) {
  if (gtk_combo_box_get_active(GTK_COMBO_BOX(box)) < 0) return;
  base::FromC([&] {
    auto* self = static_cast<ComboBox*>(data);
    self->edited_ = false;
    self->Click();
  });
}

// Every change of the text that SetText or a chosen entry does not undo at
// once is the user's: typing, deleting, pasting, dropping. GTK puts a
// chosen entry into the text just before it says the box changed, so that
// change too is undone in Changed.
void ComboBox::TextChanged(GtkWidget*, gpointer self) { static_cast<ComboBox*>(self)->edited_ = true; }

// A dropped address replaces the text; the entry itself knows no addresses,
// so it does not hear of this drop.
void ComboBox::AddressDropped(GtkWidget* entry, GdkDragContext* context, int, int, GtkSelectionData* data,
                              guint info, guint time, gpointer self) {
  if (info != kDroppedAddress) return;
  g_signal_stop_emission_by_name(entry, "drag-data-received");
  base::GUnique<char*> addresses(gtk_selection_data_get_uris(data));
  if (!addresses || !addresses.get()[0]) return gtk_drag_finish(context, FALSE, FALSE, time);
  gtk_entry_set_text(GTK_ENTRY(entry), addresses.get()[0]);
  Dropped(entry, context, 0, 0, data, info, time, self);
  gtk_editable_set_position(GTK_EDITABLE(entry), -1);
  gtk_drag_finish(context, TRUE, FALSE, time);
}

// What is dropped is the user's edit, as if typed: it waits in the box for
// Enter, which wants the focus there.
void ComboBox::Dropped(GtkWidget* entry, GdkDragContext*, int, int, GtkSelectionData*, guint, guint, gpointer) {
  if (!gtk_widget_has_focus(entry)) gtk_entry_grab_focus_without_selecting(GTK_ENTRY(entry));
}

// The style sheet has the list drop down as a list. GTK measures the
// entries of a list only once it has been made ready for the screen, then
// a little at a time while the program is idle; before that it takes the
// list for empty: its first drop-down was laid out far taller than the
// screen, and every entry was measured at once (a third of a second for
// 10,000). So the list is ready while the box is on the screen, and only
// then: a closed window's list is not measured on.
GtkWidget* ComboBox::DropDownList(GtkWidget* box) {
  AtkObject* accessible = gtk_combo_box_get_popup_accessible(GTK_COMBO_BOX(box));
  GtkWidget* list = accessible ? gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible)) : nullptr;
  return GTK_IS_TREE_VIEW(list) ? list : nullptr;
}

void ComboBox::ReadyTheList(GtkWidget* box, gpointer) {
  GtkWidget* list = DropDownList(box);
  if (list && gtk_widget_get_mapped(box) && !gtk_widget_get_realized(list)) gtk_widget_realize(list);
}

void ComboBox::PutTheListAway(GtkWidget* box, gpointer) {
  GtkWidget* list = DropDownList(box);
  if (list && gtk_widget_get_realized(list)) gtk_widget_unrealize(list);
}

// GTK tells no choice of the row that is active already: letting go of it
// as the list drops down makes choosing the same row again a change.
void ComboBox::PopupShown(GtkWidget* box, GParamSpec*, gpointer) {
  gboolean shown = FALSE;
  g_object_get(box, "popup-shown", &shown, nullptr);
  if (shown && gtk_combo_box_get_active(GTK_COMBO_BOX(box)) >= 0) gtk_combo_box_set_active(GTK_COMBO_BOX(box), -1);
}

}  // namespace tarvenna::toolkit
