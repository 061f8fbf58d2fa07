#pragma once
// One road for every failure that no handler absorbs: the process's
// top-level error report. Code called back from C (GLib, GTK, WebKit) must
// never let an exception unwind through C frames, so it runs its body
// through FromC(), which hands anything thrown to the report.

#include <exception>
#include <functional>
#include <utility>

namespace tarvenna::toolkit {

using FailureReport = std::function<void(std::exception_ptr)>;

// Replaces the report; returns the previous one. The program installs the
// dialog that ends the process; tests install a recorder.
FailureReport SetFailureReport(FailureReport report);

// Hands a failure to the current report. Never throws.
void ReportFailure(std::exception_ptr failure) noexcept;

// The text of a failure, for showing it to the user.
const char* FailureText(std::exception_ptr failure) noexcept;

template <typename F>
void FromC(F&& body) noexcept {
  try {
    std::forward<F>(body)();
  } catch (...) {
    ReportFailure(std::current_exception());
  }
}

}  // namespace tarvenna::toolkit
