/*
 * Reaches through the toolkit's objects to the GTK and GDK ones beneath and reads their state at
 * the moment of the call. Widgets and windows handed out are borrowed, while pictures are the
 * caller's own.
 */
#include "tests/support/widgets.h"

namespace tarvenna::testing {

GtkWindow* GtkWindowOf(const toolkit::TopWindow& window) { return GTK_WINDOW(window.widget()); }

bool IsMaximized(const toolkit::TopWindow& window) { return gtk_window_is_maximized(GtkWindowOf(window)); }

bool IsActive(const toolkit::TopWindow& window) { return gtk_window_is_active(GtkWindowOf(window)); }

GdkWindow* GdkWindowOf(const toolkit::Control& control) { return gtk_widget_get_window(control.widget()); }

GdkWindowState WindowState(const toolkit::TopWindow& window) {
  GdkWindow* shown = GdkWindowOf(window);
  // Without a GDK window there is no state to ask for, so no flag is set.
  return shown ? gdk_window_get_state(shown) : static_cast<GdkWindowState>(0);
}

toolkit::Rect AllocationOf(GtkWidget* widget) {
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  return toolkit::Rect{a.x, a.y, a.width, a.height};
}

toolkit::Rect PlaceIn(GtkWidget* widget, GtkWidget* other) {
  // Zero beforehand, because GTK stores nothing when the two widgets have no common ancestor or
  // are not realized; the place then reads as 0, 0.
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(widget, other, 0, 0, &x, &y);
  return toolkit::Rect{x, y, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)};
}

base::GRef<GdkPixbuf> PictureOf(GdkWindow* window, const toolkit::Rect& part) {
  // GDK returns a new reference, so it is adopted.
  return base::GRef<GdkPixbuf>::Adopt(gdk_pixbuf_get_from_window(window, part.x, part.y, part.width, part.height));
}

base::GRef<GdkPixbuf> PictureOf(GdkWindow* window) {
  return PictureOf(window, toolkit::Rect{0, 0, gdk_window_get_width(window), gdk_window_get_height(window)});
}

std::vector<GdkWindow*> ChildWindows(GdkWindow* parent) {
  std::vector<GdkWindow*> children;
  GList* listed = gdk_window_get_children(parent);
  for (GList* child = listed; child; child = child->next) children.push_back(GDK_WINDOW(child->data));
  // Frees the list alone; the windows stay their parent's.
  g_list_free(listed);
  return children;
}

void CountDestroyed(const toolkit::Control& control, int* count) {
  // A weak reference does not keep the widget alive, and it is spent once it has reported.
  g_object_weak_ref(G_OBJECT(control.widget()), [](gpointer count, GObject*) { ++*static_cast<int*>(count); }, count);
}

}  // namespace tarvenna::testing
