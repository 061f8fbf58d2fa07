#pragma once
// Waiting in tests: run the main loop until something happens, always with
// a deadline.

#include <chrono>
#include <functional>

namespace tarvenna::testing {

using namespace std::chrono_literals;

// Runs the default main context until done() is true or the deadline has
// passed; returns done().
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = 15s);

// Runs the default main context for a while, whatever happens.
void RunFor(std::chrono::milliseconds duration);

}  // namespace tarvenna::testing
