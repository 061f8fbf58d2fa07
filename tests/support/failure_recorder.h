#pragma once
// Catches what would reach the error report, instead of ending the test.

#include <string>
#include <vector>

#include "toolkit/failure.h"

namespace tarvenna::testing {

class FailureRecorder {
 public:
  FailureRecorder()
      : previous_(toolkit::SetFailureReport(
            [this](std::exception_ptr failure) { texts.push_back(toolkit::FailureText(failure)); })) {}
  ~FailureRecorder() { toolkit::SetFailureReport(std::move(previous_)); }
  FailureRecorder(const FailureRecorder&) = delete;
  FailureRecorder& operator=(const FailureRecorder&) = delete;

  std::vector<std::string> texts;

 private:
  toolkit::FailureReport previous_;
};

}  // namespace tarvenna::testing
