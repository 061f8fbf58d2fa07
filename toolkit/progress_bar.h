#pragma once
// A horizontal progress bar with a single-precision minimum, maximum and
// value (0, 100, 0 when made). It keeps minimum <= value <= maximum by
// clamping what it is given, and never fails.
//
// It has a window of its own, so that raising it puts it over the page too.

#include <string>

#include "toolkit/own_window.h"

namespace tarvenna::toolkit {

class ProgressBar final : public OwnWindow {
 public:
  // name: what the bar shows, as the desktop's accessibility tools tell it.
  explicit ProgressBar(const std::string& name);

  float Min() const { return min_; }
  float Max() const { return max_; }
  float Value() const { return value_; }

  // A maximum below the minimum becomes the minimum; a value above a new
  // maximum comes down to it.
  void SetMax(float max);
  void SetValue(float value);

  // The share of the bar shown filled, 0 to 1.
  double Fraction() const;

 private:
  void Repaint();

  float min_ = 0.0f;
  float max_ = 100.0f;
  float value_ = 0.0f;
  GtkWidget* bar_;  // inside the window, which holds it
};

}  // namespace tarvenna::toolkit
