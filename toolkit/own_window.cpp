#include "toolkit/own_window.h"

#include <gtk/gtk.h>

// Last: the X headers define names that GTK's own use.
#include <gdk/gdkx.h>

namespace tarvenna::toolkit {
namespace {

void Realized(GtkWidget* widget, gpointer) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (window && GDK_IS_X11_DISPLAY(gtk_widget_get_display(widget))) gdk_window_ensure_native(window);
}

// Set as the widget comes on screen: GTK sets the input shape of its
// window anew as it realizes the widget.
void Mapped(GtkWidget* widget, gpointer) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window) return;
  cairo_region_t* nothing = cairo_region_create();
  gdk_window_input_shape_combine_region(window, nothing, 0, 0);
  cairo_region_destroy(nothing);
}

void AddShownButtons(GtkWidget* widget, gpointer region) {
  if (!gtk_widget_get_visible(widget)) return;
  if (GTK_IS_BUTTON(widget)) {
    // A widget without a window of its own (as these are) is placed in
    // the window of the container's.
    GtkAllocation place;
    gtk_widget_get_allocation(widget, &place);
    const cairo_rectangle_int_t rectangle{place.x, place.y, place.width, place.height};
    cairo_region_union_rectangle(static_cast<cairo_region_t*>(region), &rectangle);
  } else if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget), AddShownButtons, region);
  }
}

// Whenever the buttons may have moved, come or gone: the container is
// laid out again then.
void ButtonsOnly(GtkWidget* widget) {
  // Only on its own window, never on the window of the widget it lies over.
  GdkWindow* window = gtk_widget_get_mapped(widget) ? gtk_widget_get_window(widget) : nullptr;
  if (!window) return;
  cairo_region_t* buttons = cairo_region_create();
  gtk_container_forall(GTK_CONTAINER(widget), AddShownButtons, buttons);
  gdk_window_input_shape_combine_region(window, buttons, 0, 0);
  cairo_region_destroy(buttons);
}

}  // namespace

void PassInputThroughButButtons(GtkWidget* widget) {
  g_signal_connect_after(widget, "map", G_CALLBACK(+[](GtkWidget* w, gpointer) { ButtonsOnly(w); }), nullptr);
  g_signal_connect_after(widget, "size-allocate",
                         G_CALLBACK(+[](GtkWidget* w, GdkRectangle*, gpointer) { ButtonsOnly(w); }), nullptr);
  ButtonsOnly(widget);
}

void PassInputThrough(GtkWidget* widget) {
  g_signal_connect(widget, "map", G_CALLBACK(Mapped), nullptr);
  if (gtk_widget_get_mapped(widget)) Mapped(widget, nullptr);
}

void KeepOwnXWindow(GtkWidget* widget) {
  g_signal_connect_after(widget, "realize", G_CALLBACK(Realized), nullptr);
  if (gtk_widget_get_realized(widget)) Realized(widget, nullptr);
}

OwnWindow::OwnWindow(GtkWidget* face) : Control(gtk_event_box_new()) {
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(widget()), TRUE);
  KeepOwnXWindow(widget());
  gtk_container_add(GTK_CONTAINER(widget()), face);
  gtk_widget_show(face);
}

}  // namespace tarvenna::toolkit
