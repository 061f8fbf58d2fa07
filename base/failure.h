#pragma once
// One road for every failure that no handler absorbs: the process's
// top-level error report. Code called back from C (GLib, GTK, WebKit) must
// never let an exception unwind through C frames, so it runs its body
// through FromC(), which hands anything thrown to the report.
//
// While the report is up, the browser stands still: what is called back
// from C returns at once, so no window hears of its component, and a
// further failure is only written to standard error.

#include <exception>
#include <functional>
#include <utility>

namespace tarvenna::base {

using FailureReport = std::function<void(std::exception_ptr)>;

// Replaces the report; returns the previous one. The program installs the
// dialog that ends the process; tests install a recorder.
FailureReport SetFailureReport(FailureReport report);

// Hands a failure to the current report, unless one is being reported
// already. Never throws.
void ReportFailure(std::exception_ptr failure) noexcept;

// A failure is being reported now.
bool ReportingFailure() noexcept;

// The text of a failure, for showing it to the user.
const char* FailureText(std::exception_ptr failure) noexcept;

template <typename F>
void FromC(F&& body) noexcept {
  if (ReportingFailure()) return;
  try {
    std::forward<F>(body)();
  } catch (...) {
    ReportFailure(std::current_exception());
  }
}

}  // namespace tarvenna::base
