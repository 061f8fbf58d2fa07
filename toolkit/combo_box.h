#pragma once
// An editable drop-down box with an unsorted list of texts, which tells
// a key going down in its text and the user's choice of a list entry, and
// knows whether the user is in the middle of editing its text.

#include <cstdint>

#include <gdkmm/dragcontext.h>
#include <glibmm/ustring.h>
#include <gtkmm/selectiondata.h>
#include <gtkmm/comboboxtext.h>
#include <sigc++/signal.h>

namespace tarvenna::toolkit {

class ComboBox final : public Gtk::ComboBoxText {
 public:
  // Counts and positions are 16-bit: the list holds at most this many.
  static constexpr std::int16_t kMaxEntries = 32767;

  ComboBox();

  Glib::ustring Text() const;
  // Also ends the user's edit: the text is the program's again.
  void SetText(const Glib::ustring& text);
  std::int16_t ListCount() const;
  // The entry at index; throws std::out_of_range outside 0..ListCount()-1.
  Glib::ustring List(std::int16_t index) const;
  // Appends at the end; a full list stays as it is.
  void AddItem(const Glib::ustring& text);

  // The user is editing the text: the box has its window's focus and the
  // user has typed or pasted into it since the program last set the text
  // and since the last Enter or chosen entry.
  bool UserEditing() const;
  // What the user typed has been sent on (by a button beside the box);
  // Enter and a chosen entry end the edit by themselves.
  void EndUserEdit();

  // Before the box's own handling of the key, which it never changes.
  sigc::signal<void(std::int16_t key_code, std::int16_t shift)> KeyDown;
  // The user chose a list entry; the text already holds it. Choosing the
  // same entry again tells again.
  sigc::signal<void()> Click;

 private:
  bool OnKeyPress(GdkEventKey* event);
  void OnChanged();
  void OnTextChanged();
  void OnPopupShown();
  GtkWidget* DropDownList();
  void ReadyTheList();
  void PutTheListAway();
  void OnAddressDropped(const Glib::RefPtr<Gdk::DragContext>& context, int x, int y, const Gtk::SelectionData& data,
                        guint info, guint time);
  void OnDropped(const Glib::RefPtr<Gdk::DragContext>& context, int x, int y, const Gtk::SelectionData& data,
                 guint info, guint time);

  std::int16_t count_ = 0;
  bool edited_ = false;
};

}  // namespace tarvenna::toolkit
