#include "toolkit/window_keys.h"

#include <memory>
#include <vector>

#include <gtk/gtk.h>

#include "base/failure.h"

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
void Watch(GtkWindow*, GtkWidget* focus, gpointer) {
  if (!GTK_IS_ENTRY(focus) || g_object_get_qdata(G_OBJECT(focus), WatchedQuark())) return;
  g_object_set_qdata(G_OBJECT(focus), WatchedQuark(), GINT_TO_POINTER(1));
  g_signal_connect(focus, "preedit-changed", G_CALLBACK(PreeditChanged), nullptr);
}

bool ComposingIn(GtkWidget* focus) {
  return GTK_IS_ENTRY(focus) && g_object_get_qdata(G_OBJECT(focus), ComposingQuark());
}

bool Matches(const Key& key, const GdkEventKey& event) {
  const guint held = event.state & gtk_accelerator_get_default_mod_mask();
  return gdk_keyval_to_lower(event.keyval) == key.keyval && held == key.held;
}

struct WindowKeys {
  std::vector<Key> wanted;
  std::function<bool()> composing_elsewhere;
  std::function<bool()> act;
};

// Ahead of the window's own handling, which hands the key to the focused
// control: a page takes every key it is given.
gboolean KeyPressed(GtkWidget* window, GdkEventKey* event, gpointer data) {
  const auto* keys = static_cast<const WindowKeys*>(data);
  bool ours = false;
  for (const Key& key : keys->wanted) ours = ours || Matches(key, *event);
  if (!ours) return FALSE;
  gboolean taken = FALSE;
  base::FromC([&] {
    if (ComposingIn(gtk_window_get_focus(GTK_WINDOW(window))) || keys->composing_elsewhere()) return;
    taken = keys->act();
  });
  return taken;
}


}  // namespace

void ActOnWindowKeys(TopWindow& window, std::initializer_list<const char*> keys,
                     std::function<bool()> composing_elsewhere, std::function<void()> act) {
  ActOnWindowKeysWhen(window, keys, std::move(composing_elsewhere), [act = std::move(act)] {
    act();
    return true;
  });
}

void ActOnWindowKeysWhen(TopWindow& window, std::initializer_list<const char*> keys,
                         std::function<bool()> composing_elsewhere, std::function<bool()> act) {
  auto* wanted = new WindowKeys{{}, std::move(composing_elsewhere), std::move(act)};
  for (const char* accelerator : keys) {
    Key key{0, GdkModifierType(0)};
    gtk_accelerator_parse(accelerator, &key.keyval, &key.held);
    wanted->wanted.push_back(key);
  }
  g_signal_connect(window.widget(), "set-focus", G_CALLBACK(Watch), nullptr);
  g_signal_connect_data(window.widget(), "key-press-event", G_CALLBACK(KeyPressed), wanted,
                        [](gpointer data, GClosure*) { delete static_cast<WindowKeys*>(data); }, G_CONNECT_DEFAULT);
}

}  // namespace tarvenna::toolkit
