#include "toolkit/surface.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace tarvenna::toolkit {
namespace {

struct Child {
  GtkWidget* widget;
  Rect rect;
  bool docked;
  int tab_index;
  gulong mapped;
};

struct Line {
  int x, y1, y2;
  SystemColor color;
};

// The widget keeps its children and lines itself: GTK may still ask it to
// lay out, draw or give up a child after the control that made it is gone.
struct TarvennaSurface {
  GtkContainer parent;
  std::vector<Child>* stack;  // bottom first: drawing order
  std::vector<Line>* lines;
};

struct TarvennaSurfaceClass {
  GtkContainerClass parent;
};

GType tarvenna_surface_get_type();
G_DEFINE_TYPE(TarvennaSurface, tarvenna_surface, GTK_TYPE_CONTAINER)

TarvennaSurface* Of(GtkWidget* widget) { return reinterpret_cast<TarvennaSurface*>(widget); }

std::vector<Child>::iterator Find(TarvennaSurface* self, const GtkWidget* child) {
  return std::find_if(self->stack->begin(), self->stack->end(), [&](const Child& c) { return c.widget == child; });
}

// Showing a child's window raises it on top of its siblings: a child
// shown later than those above it would cover them. Theirs are raised
// again, in their order.
void KeepStacked(GtkWidget* mapped, gpointer surface) {
  TarvennaSurface* self = Of(GTK_WIDGET(surface));
  auto it = Find(self, mapped);
  if (it == self->stack->end()) return;
  for (++it; it != self->stack->end(); ++it)
    if (gtk_widget_get_has_window(it->widget))
      if (GdkWindow* window = gtk_widget_get_window(it->widget)) gdk_window_raise(window);
}

void Adopt(TarvennaSurface* self, GtkWidget* child, const Rect& rect, bool docked, int tab_index) {
  const gulong mapped = g_signal_connect_after(child, "map", G_CALLBACK(KeepStacked), self);
  self->stack->push_back(Child{child, rect, docked, tab_index, mapped});
  gtk_widget_set_parent(child, GTK_WIDGET(self));
}

Rect Resolve(GtkWidget* widget, const Child& child) {
  GtkAllocation area;
  gtk_widget_get_allocation(widget, &area);
  if (child.docked) return Rect{area.x, area.y + area.height - child.rect.height, area.width, child.rect.height};
  return Rect{area.x + child.rect.x, area.y + child.rect.y, child.rect.width, child.rect.height};
}

// After every placed child in the order of the Tab key.
void Add(GtkContainer* container, GtkWidget* child) {
  Adopt(reinterpret_cast<TarvennaSurface*>(container), child, Rect{}, false, std::numeric_limits<int>::max());
}

void Remove(GtkContainer* container, GtkWidget* child) {
  auto* self = reinterpret_cast<TarvennaSurface*>(container);
  auto it = Find(self, child);
  if (it == self->stack->end()) return;
  const bool was_visible = gtk_widget_get_visible(child);
  g_signal_handler_disconnect(child, it->mapped);
  self->stack->erase(it);
  gtk_widget_unparent(child);
  if (was_visible) gtk_widget_queue_resize(GTK_WIDGET(container));
}

GType ChildType(GtkContainer*) { return GTK_TYPE_WIDGET; }

void Forall(GtkContainer* container, gboolean, GtkCallback callback, gpointer data) {
  // The callback may remove the child it is given.
  const std::vector<Child> children = *reinterpret_cast<TarvennaSurface*>(container)->stack;
  for (const Child& child : children) callback(child.widget, data);
}

// The surface asks for no space: the window's own default size decides,
// and whatever falls outside the client area is cut off.
void NoSize(GtkWidget*, int* minimum, int* natural) { *minimum = *natural = 0; }

void SizeAllocate(GtkWidget* widget, GtkAllocation* allocation) {
  gtk_widget_set_allocation(widget, allocation);
  for (const Child& child : *Of(widget)->stack) {
    if (!gtk_widget_get_visible(child.widget)) continue;
    // GTK wants to be asked for a size before it is given one; the answer
    // does not change the rectangle.
    GtkRequisition minimum, natural;
    gtk_widget_get_preferred_size(child.widget, &minimum, &natural);
    const Rect r = Resolve(widget, child);
    GtkAllocation rect{r.x, r.y, r.width, r.height};
    gtk_widget_size_allocate(child.widget, &rect);
  }
}

gboolean Draw(GtkWidget* widget, cairo_t* cr) {
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  for (const Line& line : *Of(widget)->lines) {
    GdkRGBA color;
    LookUpColor(line.color, style, &color);
    gdk_cairo_set_source_rgba(cr, &color);
    cairo_rectangle(cr, line.x, line.y1, 1, line.y2 - line.y1);
    cairo_fill(cr);
  }
  return GTK_WIDGET_CLASS(tarvenna_surface_parent_class)->draw(widget, cr);
}

std::vector<GtkWidget*> TabOrder(TarvennaSurface* self) {
  std::vector<Child> children = *self->stack;
  std::stable_sort(children.begin(), children.end(),
                   [](const Child& a, const Child& b) { return a.tab_index < b.tab_index; });
  std::vector<GtkWidget*> order;
  for (const Child& child : children) order.push_back(child.widget);
  return order;
}

gboolean Focus(GtkWidget* widget, GtkDirectionType direction) {
  if (direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD)
    return GTK_WIDGET_CLASS(tarvenna_surface_parent_class)->focus(widget, direction);
  std::vector<GtkWidget*> order = TabOrder(Of(widget));
  if (direction == GTK_DIR_TAB_BACKWARD) std::reverse(order.begin(), order.end());
  auto it = order.begin();
  if (GtkWidget* current = gtk_container_get_focus_child(GTK_CONTAINER(widget))) {
    it = std::find(order.begin(), order.end(), current);
    if (it == order.end()) it = order.begin();
    else if (gtk_widget_child_focus(*it, direction)) return TRUE;
    else ++it;
  }
  for (; it != order.end(); ++it)
    if (gtk_widget_get_visible(*it) && gtk_widget_get_sensitive(*it) && gtk_widget_child_focus(*it, direction))
      return TRUE;
  return FALSE;
}

void Finalize(GObject* object) {
  auto* self = reinterpret_cast<TarvennaSurface*>(object);
  delete self->stack;
  delete self->lines;
  G_OBJECT_CLASS(tarvenna_surface_parent_class)->finalize(object);
}

void tarvenna_surface_class_init(TarvennaSurfaceClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = Finalize;
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->get_preferred_width = NoSize;
  widget->get_preferred_height = NoSize;
  widget->size_allocate = SizeAllocate;
  widget->draw = Draw;
  widget->focus = Focus;
  GtkContainerClass* container = GTK_CONTAINER_CLASS(klass);
  container->add = Add;
  container->remove = Remove;
  container->forall = Forall;
  container->child_type = ChildType;
}

void tarvenna_surface_init(TarvennaSurface* self) {
  self->stack = new std::vector<Child>;
  self->lines = new std::vector<Line>;
  gtk_widget_set_has_window(GTK_WIDGET(self), FALSE);
  gtk_widget_set_redraw_on_allocate(GTK_WIDGET(self), FALSE);
}

}  // namespace

Surface::Surface() : Control(GTK_WIDGET(g_object_new(tarvenna_surface_get_type(), nullptr))) {}

void Surface::Place(Control& child, const Rect& rect, int tab_index) {
  Adopt(Of(widget()), child.widget(), rect, false, tab_index);
}

void Surface::DockBottom(Control& child, int height, int tab_index) {
  Adopt(Of(widget()), child.widget(), Rect{0, 0, 0, height}, true, tab_index);
}

void Surface::BringToFront(Control& child) {
  TarvennaSurface* self = Of(widget());
  auto it = Find(self, child.widget());
  if (it == self->stack->end()) return;
  std::rotate(it, it + 1, self->stack->end());
  // A child with a window of its own is stacked by that window.
  if (gtk_widget_get_has_window(child.widget()))
    if (GdkWindow* window = gtk_widget_get_window(child.widget())) gdk_window_raise(window);
  gtk_widget_queue_draw(widget());
}

void Surface::AddLine(int x, int y1, int y2, SystemColor color) {
  Of(widget())->lines->push_back(Line{x, y1, y2, color});
  gtk_widget_queue_draw(widget());
}

void Surface::Remove(Control& child) {
  if (gtk_widget_get_parent(child.widget()) == widget()) gtk_container_remove(GTK_CONTAINER(widget()), child.widget());
}

Rect Surface::ChildRect(const Control& child) const {
  GtkAllocation area, a;
  gtk_widget_get_allocation(widget(), &area);
  gtk_widget_get_allocation(child.widget(), &a);
  return Rect{a.x - area.x, a.y - area.y, a.width, a.height};
}

int Surface::Width() const { return gtk_widget_get_allocated_width(widget()); }
int Surface::Height() const { return gtk_widget_get_allocated_height(widget()); }

}  // namespace tarvenna::toolkit
