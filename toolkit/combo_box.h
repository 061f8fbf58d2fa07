#pragma once
// An editable drop-down box with an unsorted list of texts, which tells
// a key going down in its text and the user's choice of a list entry.

#include <cstdint>

#include <glibmm/ustring.h>
#include <gtkmm/comboboxtext.h>
#include <sigc++/signal.h>

namespace tarvenna::toolkit {

class ComboBox final : public Gtk::ComboBoxText {
 public:
  // Counts and positions are 16-bit: the list holds at most this many.
  static constexpr std::int16_t kMaxEntries = 32767;

  ComboBox();

  Glib::ustring Text() const;
  void SetText(const Glib::ustring& text);
  std::int16_t ListCount() const;
  // The entry at index; throws std::out_of_range outside 0..ListCount()-1.
  Glib::ustring List(std::int16_t index) const;
  // Appends at the end; a full list stays as it is.
  void AddItem(const Glib::ustring& text);

  // Before the box's own handling of the key, which it never changes.
  sigc::signal<void(std::int16_t key_code, std::int16_t shift)> KeyDown;
  // The user chose a list entry; the text already holds it. Choosing the
  // same entry again tells again.
  sigc::signal<void()> Click;

 private:
  bool OnKeyPress(GdkEventKey* event);
  void OnChanged();
  void OnPopupShown();

  std::int16_t count_ = 0;
};

}  // namespace tarvenna::toolkit
