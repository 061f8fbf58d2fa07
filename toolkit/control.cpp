/*
 * Ties a GTK widget's lifetime to a C++ object, which forwards simple calls to it.
 */
#include "toolkit/control.h"

#include <gtk/gtk.h>

namespace tarvenna::toolkit {

Control::Control(GtkWidget* widget) : widget_(base::GRef<GtkWidget>::Sink(widget)) {}

Control::~Control() {
  GtkWidget* widget = widget_.get();
  // The parent holds a reference of its own, so dropping ours alone would leave the widget there;
  // widget_ keeps it alive through the removal.
  if (GtkWidget* parent = gtk_widget_get_parent(widget)) gtk_container_remove(GTK_CONTAINER(parent), widget);
}

void Control::SetName(const char* name) { gtk_widget_set_name(widget_.get(), name); }

void Control::SetAccessibleName(const char* name) { atk_object_set_name(gtk_widget_get_accessible(widget_.get()), name); }

bool Control::Visible() const { return gtk_widget_get_visible(widget_.get()); }

void Control::ShowAll() { gtk_widget_show_all(widget_.get()); }

}  // namespace tarvenna::toolkit
