#pragma once
// State of our own kept on a GObject for as long as it lives (a view's
// find field, the last key it was given): one of each kind on an object,
// made once and freed with the object.
//
//   auto& find = base::Attached<FindBar>::To(view);   // made if not there
//   if (FindBar* find = base::Attached<FindBar>::Find(view)) ...

#include <glib-object.h>

#include <cstdint>
#include <string>
#include <utility>

namespace tarvenna::base {

template <typename T>
class Attached {
 public:
  // The object's state of this kind, made from args when it has none.
  template <typename... Args>
  static T& To(gpointer object, Args&&... args) {
    if (T* state = Find(object)) return *state;
    T* state = new T(std::forward<Args>(args)...);
    g_object_set_qdata_full(G_OBJECT(object), Key(), state, [](gpointer data) { delete static_cast<T*>(data); });
    return *state;
  }

  // The object's state of this kind, or null when it has none.
  static T* Find(gpointer object) {
    return object ? static_cast<T*>(g_object_get_qdata(G_OBJECT(object), Key())) : nullptr;
  }

 private:
  // One key for each kind: each kind of state has a tag of its own, even
  // two kinds of one name in different files.
  static GQuark Key() {
    static char tag;
    static const GQuark key =
        g_quark_from_string(("tarvenna-state-" + std::to_string(reinterpret_cast<std::uintptr_t>(&tag))).c_str());
    return key;
  }
};

}  // namespace tarvenna::base
