#include "tests/support/main_loop.h"

#include <glibmm/main.h>

namespace tarvenna::testing {

bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  auto context = Glib::MainContext::get_default();
  const auto end = std::chrono::steady_clock::now() + deadline;
  // A timeout wakes the loop so the deadline holds even when nothing else
  // happens.
  auto tick = Glib::signal_timeout().connect([] { return true; }, 10);
  bool result = done();
  while (!result && std::chrono::steady_clock::now() < end) {
    context->iteration(true);
    result = done();
  }
  tick.disconnect();
  return result;
}

void RunFor(std::chrono::milliseconds duration) {
  RunUntil([] { return false; }, duration);
}

}  // namespace tarvenna::testing
