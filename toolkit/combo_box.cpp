#include "toolkit/combo_box.h"

#include <gtk/gtk.h>

#include <stdexcept>

#include "base/failure.h"
#include "base/g_unique.h"
#include "toolkit/keys.h"
#include "toolkit/simplified_chinese.h"
#include "toolkit/style.h"

namespace tarvenna::toolkit {

namespace {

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
  key_pressed_ = base::SignalConnection(entry, "key-press-event", G_CALLBACK(KeyPressed), this);
  changed_ = base::SignalConnection(widget(), "changed", G_CALLBACK(Changed), this);
  text_changed_ = base::SignalConnection(entry, "changed", G_CALLBACK(TextChanged), this);
  popup_shown_ = base::SignalConnection(widget(), "notify::popup-shown", G_CALLBACK(PopupShown), this);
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

// Enter sends what was typed, so the edit ends before anyone hears of it.
gboolean ComboBox::KeyPressed(GtkWidget*, GdkEventKey* event, gpointer data) {
  base::FromC([&] {
    auto* self = static_cast<ComboBox*>(data);
    const std::int16_t key_code = KeyCode(event->keyval);
    if (key_code == kKeyEnter) self->edited_ = false;
    self->KeyDown(key_code, ShiftState(event->state));
  });
  return FALSE;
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

// GTK tells no choice of the row that is active already: letting go of it
// as the list drops down makes choosing the same row again a change.
void ComboBox::PopupShown(GtkWidget* box, GParamSpec*, gpointer) {
  gboolean shown = FALSE;
  g_object_get(box, "popup-shown", &shown, nullptr);
  if (shown && gtk_combo_box_get_active(GTK_COMBO_BOX(box)) >= 0) gtk_combo_box_set_active(GTK_COMBO_BOX(box), -1);
}

}  // namespace tarvenna::toolkit
