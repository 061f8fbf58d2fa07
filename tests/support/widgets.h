#pragma once
// GTK's widgets and windows as the tests read them: where a widget lies,
// how a top-level window stands on the display, and what a window shows.

#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "base/g_ref.h"
#include "toolkit/control.h"
#include "toolkit/top_window.h"
#include "toolkit/units.h"

namespace tarvenna::testing {

GtkWindow* GtkWindowOf(const toolkit::TopWindow& window);
// As GTK sees a top-level window: maximised, and the one that has the
// keyboard (the window manager's active window).
bool IsMaximized(const toolkit::TopWindow& window);
bool IsActive(const toolkit::TopWindow& window);
// The GDK window a control draws into (a top-level window's: its client
// area), or null before it has one.
GdkWindow* GdkWindowOf(const toolkit::Control& control);
// What the window manager made of a top-level window: maximised, full
// screen, minimised…; nothing before it has a GDK window.
GdkWindowState WindowState(const toolkit::TopWindow& window);

// What GTK gave widget: its place in its GDK window and its size.
toolkit::Rect AllocationOf(GtkWidget* widget);
// Where widget lies in the coordinates of another widget, and its size.
toolkit::Rect PlaceIn(GtkWidget* widget, GtkWidget* other);

// What a GDK window shows now, as a picture: a rectangle of it, in its own
// coordinates, or the whole of it. Null when the window is not on screen.
base::GRef<GdkPixbuf> PictureOf(GdkWindow* window, const toolkit::Rect& part);
base::GRef<GdkPixbuf> PictureOf(GdkWindow* window);

// The GDK windows inside parent, topmost first.
std::vector<GdkWindow*> ChildWindows(GdkWindow* parent);

// Adds one to *count when control's widget is disposed: destroyed, or
// freed with its last reference. A top-level window destroys its widget as
// it goes, so for a window this tells that the window has gone. *count
// must outlive the widget.
void CountDestroyed(const toolkit::Control& control, int* count);

// A window a test makes for itself (a pop-up, a host for a control),
// destroyed when its holder goes.
struct DestroyWidget {
  void operator()(GtkWidget* widget) const { gtk_widget_destroy(widget); }
};
using OwnedWindow = std::unique_ptr<GtkWidget, DestroyWidget>;

}  // namespace tarvenna::testing
