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

}  // namespace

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
