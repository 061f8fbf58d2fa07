#include "toolkit/window_keys.h"

#include <memory>
#include <vector>

#include <gtk/gtk.h>

namespace tarvenna::toolkit {
namespace {

struct Key {
  guint keyval;
  GdkModifierType held;
};

// An input method's composition shows in a text field as its preedit:
// what is being composed and not yet committed.
GQuark ComposingQuark() {
  static const GQuark quark = g_quark_from_static_string("tarvenna-window-keys-composing");
  return quark;
}

GQuark WatchedQuark() {
  static const GQuark quark = g_quark_from_static_string("tarvenna-window-keys-watched");
  return quark;
}

void PreeditChanged(GtkEntry* entry, char* preedit, gpointer) {
  g_object_set_qdata(G_OBJECT(entry), ComposingQuark(), GINT_TO_POINTER(preedit && *preedit));
}

// A field can compose only while it has the focus, so it is watched from
// the moment it first gets it.
void Watch(Gtk::Widget* focus) {
  if (!focus || !GTK_IS_ENTRY(focus->gobj()) || g_object_get_qdata(G_OBJECT(focus->gobj()), WatchedQuark())) return;
  g_object_set_qdata(G_OBJECT(focus->gobj()), WatchedQuark(), GINT_TO_POINTER(1));
  g_signal_connect(focus->gobj(), "preedit-changed", G_CALLBACK(PreeditChanged), nullptr);
}

bool ComposingIn(Gtk::Widget* focus) {
  return focus && GTK_IS_ENTRY(focus->gobj()) && g_object_get_qdata(G_OBJECT(focus->gobj()), ComposingQuark());
}

bool Matches(const Key& key, const GdkEventKey& event) {
  const guint held = event.state & gtk_accelerator_get_default_mod_mask();
  return gdk_keyval_to_lower(event.keyval) == key.keyval && held == key.held;
}

}  // namespace

void ActOnWindowKeys(Gtk::Window& window, std::initializer_list<const char*> keys,
                     std::function<bool()> composing_elsewhere, std::function<void()> act) {
  auto wanted = std::make_shared<std::vector<Key>>();
  for (const char* accelerator : keys) {
    Key key{0, GdkModifierType(0)};
    gtk_accelerator_parse(accelerator, &key.keyval, &key.held);
    wanted->push_back(key);
  }
  window.signal_set_focus().connect(&Watch);
  // Ahead of the window's own handling, which hands the key to the focused
  // control: a page takes every key it is given.
  window.signal_key_press_event().connect(
      [&window, wanted, composing_elsewhere, act](GdkEventKey* event) {
        bool ours = false;
        for (const Key& key : *wanted) ours = ours || Matches(key, *event);
        if (!ours) return false;
        Gtk::Widget* focus = window.get_focus();
        if (ComposingIn(focus) || composing_elsewhere()) return false;
        act();
        return true;
      },
      false);
}

}  // namespace tarvenna::toolkit
