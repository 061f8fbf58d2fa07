#pragma once
// The window's layout is given in twips (1/1440 inch); GTK places widgets in
// logical pixels, which a scaled display multiplies on its own. This is the
// one place where the two meet.

#include <gdkmm/rectangle.h>

namespace tarvenna::toolkit {

inline constexpr int kTwipsPerPixel = 15;

// A rectangle in twips, from the top left of the window's client area.
struct TwipsRect {
  int left, top, width, height;
};

constexpr int TwipsToPixels(int twips) {
  return (twips >= 0 ? twips + kTwipsPerPixel / 2 : twips - kTwipsPerPixel / 2) / kTwipsPerPixel;
}

inline Gdk::Rectangle TwipsToPixels(const TwipsRect& r) {
  return Gdk::Rectangle(TwipsToPixels(r.left), TwipsToPixels(r.top), TwipsToPixels(r.width),
                        TwipsToPixels(r.height));
}

}  // namespace tarvenna::toolkit
