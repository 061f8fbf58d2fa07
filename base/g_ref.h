#pragma once
// One reference to a GObject (or to a boxed value GLib counts references
// of), given back when the holder goes. Copying takes a reference of its
// own; moving hands the one held over.
//
//   auto view = base::GRef<WebKitWebView>::Adopt(webkit_web_view_new());
//   auto page = base::GRef<GtkWidget>::Sink(gtk_overlay_new());

#include <glib-object.h>

#include <utility>

namespace tarvenna::base {

// How references of T are counted: GObject's way unless T says otherwise.
template <typename T>
struct RefTraits {
  static void Ref(T* p) { g_object_ref(p); }
  static void Unref(T* p) { g_object_unref(p); }
  static void RefSink(T* p) { g_object_ref_sink(p); }
};

template <>
struct RefTraits<GBytes> {
  static void Ref(GBytes* p) { g_bytes_ref(p); }
  static void Unref(GBytes* p) { g_bytes_unref(p); }
};

template <typename T>
class GRef {
 public:
  GRef() = default;
  GRef(std::nullptr_t) {}
  ~GRef() { reset(); }

  // Takes over a reference the caller owns (what a *_new function or a
  // getter "transfer full" gives).
  [[nodiscard]] static GRef Adopt(T* p) {
    GRef held;
    held.p_ = p;
    return held;
  }
  // Takes a reference of its own to what another holds.
  [[nodiscard]] static GRef Share(T* p) {
    if (p) RefTraits<T>::Ref(p);
    return Adopt(p);
  }
  // A new widget's reference is floating: the holder makes it its own.
  [[nodiscard]] static GRef Sink(T* p) {
    if (p) RefTraits<T>::RefSink(p);
    return Adopt(p);
  }

  GRef(const GRef& other) : p_(other.p_) {
    if (p_) RefTraits<T>::Ref(p_);
  }
  GRef(GRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  GRef& operator=(GRef other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }

  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // The reference goes to the caller, who gives it back.
  [[nodiscard]] T* release() { return std::exchange(p_, nullptr); }
  void reset() {
    if (T* p = std::exchange(p_, nullptr)) RefTraits<T>::Unref(p);
  }

  friend bool operator==(const GRef& a, const GRef& b) { return a.p_ == b.p_; }

 private:
  T* p_ = nullptr;
};

}  // namespace tarvenna::base
