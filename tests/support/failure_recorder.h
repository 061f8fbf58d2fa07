#pragma once
// Catches what would reach the error report, instead of ending the test.

#include <string>
#include <vector>

#include "base/failure.h"

namespace tarvenna::testing {

class FailureRecorder {
 public:
  FailureRecorder()
      : previous_(base::SetFailureReport(
            [this](std::exception_ptr failure) { texts.push_back(base::FailureText(failure)); })) {}
  ~FailureRecorder() { base::SetFailureReport(std::move(previous_)); }
  FailureRecorder(const FailureRecorder&) = delete;
  FailureRecorder& operator=(const FailureRecorder&) = delete;

  std::vector<std::string> texts;

 private:
  base::FailureReport previous_;
};

}  // namespace tarvenna::testing
