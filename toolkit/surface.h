#pragma once
// The window's own surface: children at fixed rectangles, one child docked
// to the bottom edge, vertical lines painted beneath every child, and a
// stacking order that a child can be raised in.
//
// GTK's own fixed containers give a child at least its minimum size and
// make the window at least as large as all children together; a window
// whose restored client area is smaller than its layout needs neither.

#include "toolkit/control.h"
#include "toolkit/placement.h"
#include "toolkit/system_colors.h"
#include "toolkit/units.h"

namespace tarvenna::toolkit {

class Surface final : public Control {
 public:
  Surface();

  // Places child at rect (logical pixels). The Tab key visits children by
  // their tab indices, the lowest first.
  void Place(Control& child, const Rect& rect, int tab_index);
  // Places child along the whole bottom edge, height pixels high.
  void DockBottom(Control& child, int height, int tab_index);
  // Raises child to the top of the stacking order.
  void BringToFront(Control& child);
  // A 1-pixel vertical line from y1 to y2 at x, in a system colour.
  void AddLine(int x, int y1, int y2, SystemColor color);
  // Takes child off the surface.
  void Remove(Control& child);

  // What child learns of its place: made at the first call, kept while
  // the child is on the surface.
  Placement& PlacementOf(Control& child);

  // Where child lies now, relative to the surface.
  Rect ChildRect(const Control& child) const;
  // The surface's own size now.
  int Width() const;
  int Height() const;
};

}  // namespace tarvenna::toolkit
