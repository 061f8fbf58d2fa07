#pragma once
// An editable drop-down box with an unsorted list of texts, which tells
// a key going down in its text and the user's choice of a list entry, and
// knows whether the user is in the middle of editing its text.

#include <cstdint>
#include <optional>
#include <vector>
#include <string>

#include "base/g_connection.h"
#include "base/signal.h"
#include "toolkit/control.h"

typedef struct _GdkDragContext GdkDragContext;
typedef struct _GdkEventKey GdkEventKey;
typedef union _GdkEvent GdkEvent;
typedef struct _GtkEditable GtkEditable;
typedef struct _GtkSelectionData GtkSelectionData;
typedef struct _GParamSpec GParamSpec;

namespace tarvenna::toolkit {

class ComboBox final : public Control {
 public:
  // Counts and positions are 16-bit: the list holds at most this many.
  static constexpr std::int16_t kMaxEntries = 32767;

  // name: what the box is for, as the desktop's accessibility tools tell it.
  explicit ComboBox(const std::string& name);

  std::string Text() const;
  // Also ends the user's edit: the text is the program's again.
  void SetText(const std::string& text);
  std::int16_t ListCount() const;
  // The entry at index; throws std::out_of_range outside 0..ListCount()-1.
  std::string List(std::int16_t index) const;
  // Appends at the end; a full list stays as it is.
  void AddItem(const std::string& text);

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

  // The text the user types into.
  GtkWidget* Entry() const;

  // A key went down in the text and reached the box: the input method, which
  // has every key first, let it through. Told once the box has handled it
  // (the key is never changed or held back): Enter, a key the input method
  // typed as its own character, a key the text acts on (moving, deleting)
  // or leaves alone. A key the input method takes for itself (composing,
  // choosing a candidate, committing, Escape dropping a composition) is not
  // told; over XIM or an input method's GTK module the key it hands back
  // is the one that reaches the box.
  base::Signal<void(std::int16_t key_code, std::int16_t shift)> KeyDown;
  // The user chose a list entry; the text already holds it. Choosing the
  // same entry again tells again.
  base::Signal<void()> Click;

 private:
  // The key being handled by the text, from the moment it goes down until
  // the text is done with it, and whether it has reached the box so far.
  struct Pressed {
    unsigned keyval;
    bool reached;
  };

  static gboolean KeyPressed(GtkWidget* entry, GdkEventKey* event, gpointer self);
  static gboolean KeyLeftAlone(GtkWidget* entry, GdkEventKey* event, gpointer self);
  static void KeyDone(GtkWidget* entry, GdkEvent* event, gpointer self);
  static void TextInserted(GtkEditable* entry, char* text, int length, int* position, gpointer self);
  void Reached();
  static void Changed(GtkWidget* box, gpointer self);
  static void TextChanged(GtkWidget* entry, gpointer self);
  static void PopupShown(GtkWidget* box, GParamSpec*, gpointer self);
  static void AddressDropped(GtkWidget* entry, GdkDragContext* context, int x, int y, GtkSelectionData* data,
                             guint info, guint time, gpointer self);
  static void Dropped(GtkWidget* entry, GdkDragContext* context, int x, int y, GtkSelectionData* data, guint info,
                      guint time, gpointer self);
  static GtkWidget* DropDownList(GtkWidget* box);
  static void ReadyTheList(GtkWidget* box, gpointer);
  static void PutTheListAway(GtkWidget* box, gpointer);

  std::int16_t count_ = 0;
  bool edited_ = false;
  base::SignalConnection key_pressed_, changed_, text_changed_, popup_shown_;
  base::SignalConnection list_readied_, list_mapped_, list_unmapped_, address_dropped_, dropped_;
  base::SignalConnection key_left_alone_, key_done_, text_inserted_;
  std::vector<base::SignalConnection> text_acts_;
  std::optional<Pressed> pressed_;
};

}  // namespace tarvenna::toolkit
