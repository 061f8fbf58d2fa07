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

}  // namespace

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
