#pragma once
// An editable drop-down box with an unsorted list of texts, which tells
// a key going down in its text and the user's choice of a list entry, and
// knows whether the user is in the middle of editing its text.

#include <cstdint>
#include <optional>
#include <vector>

#include <glibmm/ustring.h>
#include <gtkmm/comboboxtext.h>
#include <sigc++/signal.h>

#include "base/g_connection.h"

namespace tarvenna::toolkit {

class ComboBox final : public Gtk::ComboBoxText {
 public:
  // Counts and positions are 16-bit: the list holds at most this many.
  static constexpr std::int16_t kMaxEntries = 32767;

  // name: what the box is for, as the desktop's accessibility tools tell it.
  explicit ComboBox(const Glib::ustring& name);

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

  // The keyboard goes to the text, all of it selected, so that what the
  // user types next replaces it.
  void FocusText();

  // A key went down in the text and reached the box: the input method, which
  // has every key first, let it through. Told once the box has handled it
  // (the key is never changed or held back): Enter, a key the input method
  // typed as its own character, a key the text acts on (moving, deleting)
  // or leaves alone. A key the input method takes for itself (composing,
  // choosing a candidate, committing, Escape dropping a composition) is not
  // told; over XIM or an input method's GTK module the key it hands back
  // is the one that reaches the box.
  sigc::signal<void(std::int16_t key_code, std::int16_t shift)> KeyDown;
  // The user chose a list entry; the text already holds it. Choosing the
  // same entry again tells again.
  sigc::signal<void()> Click;

 private:
  // The key being handled by the text, from the moment it goes down until
  // the text is done with it, and whether it has reached the box so far.
  struct Pressed {
    unsigned keyval;
    bool reached;
  };

  bool OnKeyPress(GdkEventKey* event);
  bool OnKeyLeftAlone(GdkEventKey* event);
  void OnKeyDone(GdkEvent* event);
  void OnInsertText(const Glib::ustring& text, int* position);
  void Reached();
  void OnChanged();
  void OnTextChanged();
  void OnPopupShown();

  std::int16_t count_ = 0;
  bool edited_ = false;
  std::optional<Pressed> pressed_;
  std::vector<base::SignalConnection> text_acts_;
};

}  // namespace tarvenna::toolkit
