#pragma once
// What GLib, GTK and WebKit hand over to be freed, freed by its own
// function when its holder goes.
//
//   base::GUnique<char> text(g_markup_escape_text(raw, -1));

#include <glib-object.h>

#include <memory>

namespace tarvenna::base {

// Each kind names its own function: a kind without one does not compile,
// rather than being given to g_free.
template <typename T>
struct GFreeFunction;

template <>
struct GFreeFunction<char> {
  void operator()(char* p) const { g_free(p); }
};

template <>
struct GFreeFunction<GError> {
  void operator()(GError* p) const { g_error_free(p); }
};
template <>
struct GFreeFunction<GList> {
  void operator()(GList* p) const { g_list_free(p); }
};
template <>
struct GFreeFunction<GSList> {
  void operator()(GSList* p) const { g_slist_free(p); }
};
template <>
struct GFreeFunction<GUri> {
  void operator()(GUri* p) const { g_uri_unref(p); }
};
template <>
struct GFreeFunction<GBytes> {
  void operator()(GBytes* p) const { g_bytes_unref(p); }
};
template <>
struct GFreeFunction<GMainLoop> {
  void operator()(GMainLoop* p) const { g_main_loop_unref(p); }
};
template <>
struct GFreeFunction<char*> {
  void operator()(char** p) const { g_strfreev(p); }
};

template <typename T>
using GUnique = std::unique_ptr<T, GFreeFunction<T>>;

// Where a C function puts an error it reports:
//   base::GErrorOut error; if (!parse(text, error)) ... error->message
class GErrorOut {
 public:
  GErrorOut() = default;
  GErrorOut(const GErrorOut&) = delete;
  GErrorOut& operator=(const GErrorOut&) = delete;
  ~GErrorOut() {
    if (error_) g_error_free(error_);
  }
  operator GError**() { return &error_; }
  GError* operator->() const { return error_; }
  GError* get() const { return error_; }
  // Both: on a holder that is not const, the conversion to GError** would
  // otherwise be the one a test of the holder takes, and it is never null.
  explicit operator bool() { return error_ != nullptr; }
  explicit operator bool() const { return error_ != nullptr; }

 private:
  GError* error_ = nullptr;
};

}  // namespace tarvenna::base
