#pragma once
// The window's layout is given in twips (1/1440 inch); GTK places widgets in
// logical pixels, which a scaled display multiplies on its own. This is the
// one place where the two meet.

namespace tarvenna::toolkit {

inline constexpr int kTwipsPerPixel = 15;

constexpr int TwipsToPixels(int twips) {
  return (twips >= 0 ? twips + kTwipsPerPixel / 2 : twips - kTwipsPerPixel / 2) / kTwipsPerPixel;
}

}  // namespace tarvenna::toolkit
