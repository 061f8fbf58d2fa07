/*
 * Keeps the range and value as floats and shows them as GTK's fraction from 0 to 1. Each setter
 * clamps first and then calls Repaint, which derives the fraction.
 */
#include "toolkit/progress_bar.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "toolkit/style.h"

namespace tarvenna::toolkit {

ProgressBar::ProgressBar(const std::string& name)
    : OwnWindow(gtk_progress_bar_new()), bar_(gtk_bin_get_child(GTK_BIN(widget()))) {
  AddStyleClass(bar_, kProgressBarClass);
  // The bar itself carries the progress bar's role.
  atk_object_set_name(gtk_widget_get_accessible(bar_), name.c_str());
  Repaint();
}

void ProgressBar::SetMax(float max) {
  // NaN has no order, so clamping could not restore the range.
  if (std::isnan(max)) return;
  max_ = std::max(max, min_);
  // With value 80, SetMax(50) brings the value to 50 and the bar shows full.
  value_ = std::min(value_, max_);
  Repaint();
}

void ProgressBar::SetValue(float value) {
  if (std::isnan(value)) return;
  value_ = std::clamp(value, min_, max_);
  Repaint();
}

double ProgressBar::Fraction() const { return gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(bar_)); }

void ProgressBar::Repaint() {
  const double span = static_cast<double>(max_) - min_;
  // An empty range, maximum equal to minimum, shows as 0 instead of dividing by zero.
  const double fraction = span > 0 ? (static_cast<double>(value_) - min_) / span : 0.0;
  if (fraction != Fraction()) gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar_), fraction);
}

}  // namespace tarvenna::toolkit
