#pragma once
// Back, Forward, Refresh and Stop ignore a step that fails and go on with
// the next; nothing is shown.

namespace tarvenna::window {

template <typename Step>
void IgnoringFailure(Step&& step) noexcept {
  try {
    step();
  } catch (...) {
  }
}

}  // namespace tarvenna::window
