#pragma once
// An event of our own C++ objects (a component's DownloadBegin, a
// control's Click) and the handlers that hear it, in the order they were
// connected. A handler disconnected while the event is being raised is
// not called after that; one connected meanwhile hears the next one.
//
//   base::Signal<void(int)> Changed;
//   base::Connection c = Changed.Connect([](int n) { ... });
//   Changed(3);
//   c.Disconnect();

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tarvenna::base {

// A handle on one handler; copies share it. It does not disconnect by
// itself (the window's handlers live as long as the window); a
// ScopedConnection does.
class Connection {
 public:
  Connection() = default;
  explicit Connection(std::weak_ptr<bool> connected) : connected_(std::move(connected)) {}
  void Disconnect() {
    if (auto connected = connected_.lock()) *connected = false;
    connected_.reset();
  }
  bool Connected() const {
    auto connected = connected_.lock();
    return connected && *connected;
  }

 private:
  std::weak_ptr<bool> connected_;
};

class ScopedConnection {
 public:
  ScopedConnection() = default;
  ScopedConnection(Connection connection) : connection_(std::move(connection)) {}
  ~ScopedConnection() { connection_.Disconnect(); }
  ScopedConnection(ScopedConnection&& other) noexcept : connection_(std::exchange(other.connection_, {})) {}
  ScopedConnection& operator=(ScopedConnection&& other) noexcept {
    if (this != &other) {
      connection_.Disconnect();
      connection_ = std::exchange(other.connection_, {});
    }
    return *this;
  }
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;

 private:
  Connection connection_;
};

template <typename Signature>
class Signal;

template <typename... Args>
class Signal<void(Args...)> {
 public:
  using Handler = std::function<void(Args...)>;

  Signal() = default;
  // Handlers still being called when the owner goes hear nothing more.
  ~Signal() {
    for (const Slot& slot : handlers_) *slot.connected = false;
  }
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  Connection Connect(Handler handler) {
    auto connected = std::make_shared<bool>(true);
    Connection connection(connected);
    handlers_.push_back(Slot{std::move(connected), std::make_shared<Handler>(std::move(handler))});
    return connection;
  }

  // Raises the event. A handler may destroy the signal's owner: nothing of
  // it is touched after the handler that did.
  void operator()(Args... args) const {
    const std::vector<Slot> slots = Prune();
    for (const Slot& slot : slots)
      if (*slot.connected) (*slot.handler)(args...);
  }

  bool Empty() const { return Prune().empty(); }

 private:
  struct Slot {
    std::shared_ptr<bool> connected;
    std::shared_ptr<Handler> handler;
  };

  std::vector<Slot> Prune() const {
    std::erase_if(handlers_, [](const Slot& slot) { return !*slot.connected; });
    return handlers_;
  }

  mutable std::vector<Slot> handlers_;
};

}  // namespace tarvenna::base
