#pragma once
// The window's layout is given in twips (1/1440 inch); GTK places widgets in
// logical pixels, which a scaled display multiplies on its own. This is the
// one place where the two meet.

namespace tarvenna::toolkit {

inline constexpr int kTwipsPerPixel = 15;

// A rectangle in twips, from the top left of the window's client area.
struct TwipsRect {
  int left, top, width, height;
};

// A rectangle in logical pixels.
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

constexpr int TwipsToPixels(int twips) {
  return (twips >= 0 ? twips + kTwipsPerPixel / 2 : twips - kTwipsPerPixel / 2) / kTwipsPerPixel;
}

constexpr Rect TwipsToPixels(const TwipsRect& r) {
  return Rect{TwipsToPixels(r.left), TwipsToPixels(r.top), TwipsToPixels(r.width), TwipsToPixels(r.height)};
}

}  // namespace tarvenna::toolkit
