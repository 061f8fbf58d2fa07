/*
 * Ties GLib signal handlers and main loop sources to the lifetime of a C++ holder. A connection
 * keeps a weak pointer to its instance, so GObject empties the holder when the instance goes
 * first. A callback holder has at most one source at a time: setting it anew cancels the one
 * before.
 */
#include "base/g_connection.h"

#include "base/failure.h"

namespace tarvenna::base {

SignalConnection::SignalConnection(gpointer instance, const char* signal, GCallback handler, gpointer data,
                                   GConnectFlags flags)
    : instance_(G_OBJECT(instance)), id_(g_signal_connect_data(instance, signal, handler, data, nullptr, flags)) {
  Watch();
}

SignalConnection::SignalConnection(SignalConnection&& other) noexcept
    : instance_(other.instance_), id_(other.id_) {
  // GObject has stored the address of other's field, so the registration cannot simply move along:
  // it is taken off there and made anew here, or this holder would keep a dangling pointer once
  // the instance goes.
  other.Unwatch();
  other.instance_ = nullptr;
  other.id_ = 0;
  Watch();
}

SignalConnection& SignalConnection::operator=(SignalConnection&& other) noexcept {
  if (this == &other) return *this;
  Disconnect();
  instance_ = other.instance_;
  id_ = other.id_;
  other.Unwatch();
  other.instance_ = nullptr;
  other.id_ = 0;
  Watch();
  return *this;
}

void SignalConnection::Watch() {
  if (instance_) g_object_add_weak_pointer(instance_, reinterpret_cast<gpointer*>(&instance_));
}

void SignalConnection::Unwatch() {
  if (instance_) g_object_remove_weak_pointer(instance_, reinterpret_cast<gpointer*>(&instance_));
}

void SignalConnection::Disconnect() {
  if (!instance_) return;
  Unwatch();
  // The handler may have been disconnected elsewhere already, and GLib warns about an id it no
  // longer knows.
  if (g_signal_handler_is_connected(instance_, id_)) g_signal_handler_disconnect(instance_, id_);
  instance_ = nullptr;
  id_ = 0;
}

void MainLoopCallback::After(std::chrono::milliseconds delay, std::function<bool()> callback, int priority) {
  Cancel();
  callback_ = std::move(callback);
  source_ = g_timeout_add_full(priority, static_cast<guint>(delay.count()), Run, this, nullptr);
}

void MainLoopCallback::WhenIdle(std::function<bool()> callback, int priority) {
  Cancel();
  callback_ = std::move(callback);
  source_ = g_idle_add_full(priority, Run, this, nullptr);
}

void MainLoopCallback::Cancel() {
  if (source_) g_source_remove(source_);
  source_ = 0;
  callback_ = nullptr;
}

// The callback may cancel its holder, set it anew or destroy it: it runs
// from a copy, and its holder is looked at afterwards only if it is there.
gboolean MainLoopCallback::Run(gpointer data) {
  auto* self = static_cast<MainLoopCallback*>(data);
  const guint source = self->source_;
  const std::weak_ptr<char> alive = self->alive_;
  std::function<bool()> callback = self->callback_;
  bool again = false;
  FromC([&] { again = callback(); });
  if (alive.expired()) return G_SOURCE_REMOVE;
  // A callback that set its holder anew has changed source_, so its true no longer counts: if 7
  // runs and 9 was set meanwhile, 7 ends and 9 stays.
  if (again && self->source_ == source) return G_SOURCE_CONTINUE;
  // Still this holder's source: it ends here, by returning REMOVE.
  if (self->source_ == source) {
    self->source_ = 0;
    self->callback_ = nullptr;
  }
  return G_SOURCE_REMOVE;
}

}  // namespace tarvenna::base
