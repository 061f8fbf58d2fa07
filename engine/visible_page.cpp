#include "engine/visible_page.h"

#include <algorithm>

#include <gtk/gtk.h>

namespace tarvenna::engine {
namespace {

// The page's siblings that are drawn over it: they have a window of their
// own and are in sight.
template <typename Each>
void ForEachControlOver(GtkWidget* page, Each each) {
  GtkWidget* parent = gtk_widget_get_parent(page);
  if (!GTK_IS_CONTAINER(parent)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(parent));
  for (GList* c = children; c; c = c->next) {
    auto* sibling = GTK_WIDGET(c->data);
    if (sibling == page || !gtk_widget_get_mapped(sibling) || !gtk_widget_get_has_window(sibling)) continue;
    GtkAllocation a;
    gtk_widget_get_allocation(sibling, &a);
    each(a);
  }
  g_list_free(children);
}

}  // namespace

GdkRectangle VisiblePart(GtkWidget* page) {
  GtkAllocation own;
  gtk_widget_get_allocation(page, &own);
  GdkRectangle part{0, 0, own.width, own.height};
  GtkWidget* top = gtk_widget_get_toplevel(page);
  if (!gtk_widget_is_toplevel(top) || own.width <= 1 || own.height <= 1) return GdkRectangle{0, 0, 0, 0};
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(page, top, 0, 0, &x, &y);
  part.width = std::clamp(gtk_widget_get_allocated_width(top) - x, 0, own.width);
  part.height = std::clamp(gtk_widget_get_allocated_height(top) - y, 0, own.height);
  // A control across the whole visible width at the page's lower part (the
  // status line on a small screen) ends the page for the user.
  ForEachControlOver(page, [&](const GtkAllocation& a) {
    const int left = a.x - own.x, top_edge = a.y - own.y;
    if (left <= 0 && left + a.width >= part.width && top_edge > part.height / 2 && top_edge < part.height)
      part.height = top_edge;
  });
  return part;
}

int ClearWidthAtBottomLeft(GtkWidget* page, int height) {
  GtkAllocation own;
  gtk_widget_get_allocation(page, &own);
  const GdkRectangle part = VisiblePart(page);
  int width = part.width;
  const int band_top = part.height - height;
  ForEachControlOver(page, [&](const GtkAllocation& a) {
    const int left = a.x - own.x, top_edge = a.y - own.y;
    const bool in_band = top_edge < part.height && top_edge + a.height > band_top;
    if (in_band && left > 0 && left < width) width = left;
  });
  return width;
}

namespace {

// Something of the page's own is shown over it.
bool ShowsOverItself(GtkOverlay* page) {
  bool shown = false;
  GtkWidget* main = gtk_bin_get_child(GTK_BIN(page));
  GList* children = gtk_container_get_children(GTK_CONTAINER(page));
  for (GList* c = children; c; c = c->next)
    shown = shown || (c->data != main && gtk_widget_get_visible(GTK_WIDGET(c->data)));
  g_list_free(children);
  return shown;
}

// After the window's layout has placed every control of it, the page is
// laid out once more where it is, which places its own children anew. (A
// layout merely asked for now would be lost: the window is still in the
// layout that asks.)
void WindowLaidOut(GtkWidget*, GdkRectangle*, gpointer page) {
  if (!ShowsOverItself(GTK_OVERLAY(page))) return;
  GtkAllocation place;
  gtk_widget_get_allocation(GTK_WIDGET(page), &place);
  gtk_widget_queue_allocate(GTK_WIDGET(page));
  gtk_widget_size_allocate(GTK_WIDGET(page), &place);
}

void ParentSet(GtkWidget* page, GtkWidget* old_parent, gpointer) {
  if (old_parent)
    g_signal_handlers_disconnect_matched(old_parent,
                                         static_cast<GSignalMatchType>(G_SIGNAL_MATCH_FUNC | G_SIGNAL_MATCH_DATA), 0, 0,
                                         nullptr, reinterpret_cast<gpointer>(WindowLaidOut), page);
  if (GtkWidget* parent = gtk_widget_get_parent(page))
    g_signal_connect_object(parent, "size-allocate", G_CALLBACK(WindowLaidOut), page, G_CONNECT_AFTER);
}

}  // namespace

void PlaceAgainAfterTheWindow(GtkOverlay* page) {
  static const GQuark followed = g_quark_from_static_string("tarvenna-placed-after-the-window");
  if (g_object_get_qdata(G_OBJECT(page), followed)) return;
  g_object_set_qdata(G_OBJECT(page), followed, GINT_TO_POINTER(TRUE));
  g_signal_connect(page, "parent-set", G_CALLBACK(ParentSet), nullptr);
  ParentSet(GTK_WIDGET(page), nullptr, nullptr);
}

}  // namespace tarvenna::engine
