#pragma once
// A control with a window of its own, so that it can be stacked over a
// sibling that has one too: the browser draws the page into a window of
// its own, over everything the surface draws itself.
//
// On X that window is one of the X server's, so that redrawing the control
// draws the control alone and never the page beneath it: a repaint of part
// of a page at the moment WebKit (drawing without compositing) is waiting
// for its first picture left the whole page blank for good. Only X has
// child windows of its own to give; elsewhere GDK keeps the window itself
// and stacks it all the same.

#include "toolkit/control.h"

namespace tarvenna::toolkit {

// Gives widget's window, once it has one, an X window of its own on X.
void KeepOwnXWindow(GtkWidget* widget);

// The pointer and its clicks go through widget's window to whatever lies
// beneath, as if it were not there.
void PassInputThrough(GtkWidget* widget);
// The same, but for the buttons inside widget (a container), which the
// pointer reaches and clicks as always.
void PassInputThroughButButtons(GtkWidget* widget);

class OwnWindow : public Control {
 protected:
  // The control's face goes inside the window.
  explicit OwnWindow(GtkWidget* face);
};

}  // namespace tarvenna::toolkit
