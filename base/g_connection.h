#pragma once
// A handler connected to a GObject's signal, or a callback given to the
// main loop (a timeout, an idle), that goes when its holder goes: no
// callback ever reaches an object that has gone. An instance that goes
// first takes its handlers with it, and the holder then has nothing left
// to disconnect.

#include <glib-object.h>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace tarvenna::base {

class SignalConnection {
 public:
  SignalConnection() = default;
  // Connects handler (cast to GCallback) to instance's signal, with data.
  SignalConnection(gpointer instance, const char* signal, GCallback handler, gpointer data,
                   GConnectFlags flags = static_cast<GConnectFlags>(0));
  ~SignalConnection() { Disconnect(); }
  SignalConnection(SignalConnection&& other) noexcept;
  SignalConnection& operator=(SignalConnection&& other) noexcept;
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;

  void Disconnect();
  bool Connected() const { return instance_ != nullptr; }

 private:
  void Watch();
  void Unwatch();

  GObject* instance_ = nullptr;  // emptied by GObject when it goes
  gulong id_ = 0;
};

// A callback the main loop runs after a delay, or as soon as it is idle;
// it runs once, unless it asks to run again (returns true). Cancelled when
// the holder goes or is set anew.
class MainLoopCallback {
 public:
  MainLoopCallback() = default;
  ~MainLoopCallback() { Cancel(); }
  MainLoopCallback(const MainLoopCallback&) = delete;
  MainLoopCallback& operator=(const MainLoopCallback&) = delete;

  // Runs callback after delay, and again after each further delay while
  // it returns true.
  void After(std::chrono::milliseconds delay, std::function<bool()> callback,
             int priority = G_PRIORITY_DEFAULT);
  // Runs callback once the main loop has nothing more urgent to do.
  void WhenIdle(std::function<bool()> callback, int priority = G_PRIORITY_DEFAULT_IDLE);
  void Cancel();
  bool Pending() const { return source_ != 0; }

 private:
  static gboolean Run(gpointer self);

  guint source_ = 0;
  std::function<bool()> callback_;
  // Tells a running callback whether its holder is still there after it.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace tarvenna::base
