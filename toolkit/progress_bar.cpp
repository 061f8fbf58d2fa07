#include "toolkit/progress_bar.h"

#include <algorithm>
#include <cmath>

#include <atkmm/object.h>

#include "toolkit/style.h"

namespace tarvenna::toolkit {

ProgressBar::ProgressBar(const Glib::ustring& name) {
  bar_.get_style_context()->add_class(kProgressBarClass);
  bar_.get_accessible()->set_name(name);
  add(bar_);
  bar_.show();
  Repaint();
}

void ProgressBar::SetMax(float max) {
  if (std::isnan(max)) return;
  max_ = std::max(max, min_);
  value_ = std::min(value_, max_);
  Repaint();
}

void ProgressBar::SetValue(float value) {
  if (std::isnan(value)) return;
  value_ = std::clamp(value, min_, max_);
  Repaint();
}

void ProgressBar::Repaint() {
  const double span = static_cast<double>(max_) - min_;
  const double fraction = span > 0 ? (static_cast<double>(value_) - min_) / span : 0.0;
  if (fraction != bar_.get_fraction()) bar_.set_fraction(fraction);
}

}  // namespace tarvenna::toolkit
