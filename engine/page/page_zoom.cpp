#include "engine/page/page_zoom.h"

#include <array>

#include <webkit2/webkit2.h>

namespace tarvenna::engine::page {
namespace {

// From 30 % to 300 %, as Firefox steps.
constexpr std::array<double, 14> kSteps = {0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.2, 1.33, 1.5, 1.7, 2.0, 2.4, 3.0};
// A level set elsewhere (a page's own between two steps) goes to the next
// step, not to one it is already at within rounding.
constexpr double kNear = 0.005;

double Larger(double level) {
  for (double step : kSteps)
    if (step > level + kNear) return step;
  return kSteps.back();
}

double Smaller(double level) {
  for (auto step = kSteps.rbegin(); step != kSteps.rend(); ++step)
    if (*step < level - kNear) return *step;
  return kSteps.front();
}

}  // namespace

void ZoomPages(WebKitWebView* view, Zoom how) {
  const double level = webkit_web_view_get_zoom_level(view);
  switch (how) {
    case Zoom::kIn: webkit_web_view_set_zoom_level(view, Larger(level)); break;
    case Zoom::kOut: webkit_web_view_set_zoom_level(view, Smaller(level)); break;
    case Zoom::kReset: webkit_web_view_set_zoom_level(view, 1.0); break;
  }
}

}  // namespace tarvenna::engine::page
