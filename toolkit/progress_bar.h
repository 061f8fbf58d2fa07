#pragma once
// A horizontal progress bar with a single-precision minimum, maximum and
// value (0, 100, 0 when made). It keeps minimum <= value <= maximum by
// clamping what it is given, and never fails.

#include <gtkmm/progressbar.h>

namespace tarvenna::toolkit {

class ProgressBar final : public Gtk::ProgressBar {
 public:
  ProgressBar();

  float Min() const { return min_; }
  float Max() const { return max_; }
  float Value() const { return value_; }

  // A maximum below the minimum becomes the minimum; a value above a new
  // maximum comes down to it.
  void SetMax(float max);
  void SetValue(float value);

 private:
  void Repaint();

  float min_ = 0.0f;
  float max_ = 100.0f;
  float value_ = 0.0f;
};

}  // namespace tarvenna::toolkit
