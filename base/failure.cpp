#include "base/failure.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tarvenna::base {
namespace {

// Until the program installs its dialog, a failure still must not pass
// silently: say it and end.
void LastResort(std::exception_ptr failure) {
  std::fprintf(stderr, "tarvenna: %s\n", FailureText(failure));
  std::_Exit(1);
}

FailureReport& Current() {
  static FailureReport report = LastResort;
  return report;
}

// The program's report shows its box in a loop of its own, in which the
// page, timers and other windows still raise events until the box closes.
bool reporting = false;

}  // namespace

FailureReport SetFailureReport(FailureReport report) {
  FailureReport previous = std::move(Current());
  Current() = report ? std::move(report) : FailureReport(LastResort);
  return previous;
}

void ReportFailure(std::exception_ptr failure) noexcept {
  if (reporting) {
    std::fprintf(stderr, "tarvenna: %s\n", FailureText(failure));
    return;
  }
  reporting = true;
  try {
    FailureReport report = Current();
    report(failure);
  } catch (...) {
    LastResort(std::current_exception());
  }
  reporting = false;
}

bool ReportingFailure() noexcept { return reporting; }

const char* FailureText(std::exception_ptr failure) noexcept {
  static thread_local std::string text;
  try {
    if (failure) std::rethrow_exception(failure);
    text = "unknown failure";
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = "unknown failure";
  }
  return text.c_str();
}

}  // namespace tarvenna::base
