#include "toolkit/surface.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "base/failure.h"
#include "base/g_connection.h"

namespace tarvenna::toolkit {
namespace {

struct Child {
  GtkWidget* widget;
  Rect rect;
  bool docked;
  int tab_index;
  gulong mapped;
  std::shared_ptr<Placement> placement;  // when the child has asked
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
  std::vector<base::SignalConnection>* window;  // to the window the surface is in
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
  self->stack->push_back(Child{child, rect, docked, tab_index, mapped, nullptr});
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

// Relative to the surface's own top left.
Rect Local(GtkWidget* widget, const Child& child) {
  GtkAllocation area;
  gtk_widget_get_allocation(widget, &area);
  Rect r = Resolve(widget, child);
  r.x -= area.x;
  r.y -= area.y;
  return r;
}

bool LiesOverOthers(const Child& child) {
  return gtk_widget_get_visible(child.widget) && gtk_widget_get_has_window(child.widget);
}

// What the user sees of child, from where every child is about to be
// placed: the surface ends it on the right and below, and a control with
// a window of its own across the whole width seen, in its lower half,
// ends it there (the status line on a small screen).
VisiblePart VisiblePartOf(GtkWidget* widget, const Child& child) {
  const int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
  const Rect own = Local(widget, child);
  VisiblePart part;
  if (own.width <= 1 || own.height <= 1 || width <= 1 || height <= 1) return part;
  part.seen = Rect{0, 0, std::clamp(width - own.x, 0, own.width), std::clamp(height - own.y, 0, own.height)};
  for (const Child& other : *Of(widget)->stack) {
    if (other.widget == child.widget || !LiesOverOthers(other)) continue;
    const Rect a = Local(widget, other);
    const Rect over{a.x - own.x, a.y - own.y, a.width, a.height};
    part.covered_by.push_back(over);
    if (over.x <= 0 && over.x + over.width >= part.seen.width && over.y > part.seen.height / 2 &&
        over.y < part.seen.height)
      part.seen.height = over.y;
  }
  return part;
}

void SizeAllocate(GtkWidget* widget, GtkAllocation* allocation) {
  gtk_widget_set_allocation(widget, allocation);
  // First what each child that asked sees of itself, so that it places
  // what it shows over itself as it is laid out below.
  const std::vector<Child> children = *Of(widget)->stack;
  for (const Child& child : children)
    if (child.placement) base::FromC([&] { child.placement->Update(VisiblePartOf(widget, child)); });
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

template <typename Each>
bool AnyPlacement(TarvennaSurface* self, Each each) {
  const std::vector<Child> children = *self->stack;
  bool answered = false;
  for (const Child& child : children)
    if (child.placement && !answered) base::FromC([&] { answered = each(*child.placement); });
  return answered;
}

gboolean WindowKeyPress(GtkWidget*, GdkEventKey* key, gpointer surface) {
  return AnyPlacement(Of(GTK_WIDGET(surface)),
                      [&](Placement& p) { return p.take_key && p.take_key(key); });
}

gboolean WindowFocus(GtkWidget*, GtkDirectionType, gpointer surface) {
  return AnyPlacement(Of(GTK_WIDGET(surface)),
                      [&](Placement& p) { return p.hold_focus_move && p.hold_focus_move(); });
}

gboolean WindowState(GtkWidget*, GdkEventWindowState* event, gpointer surface) {
  if (!(event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN)) return FALSE;
  const bool fullscreen = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
  AnyPlacement(Of(GTK_WIDGET(surface)), [&](Placement& p) {
    p.FullscreenChanged(fullscreen);
    return false;
  });
  return FALSE;
}

// The window the surface is put into tells its children, through their
// placements, of its keys, its moves of the focus and its state.
void HierarchyChanged(GtkWidget* widget, GtkWidget*, gpointer) {
  TarvennaSurface* self = Of(widget);
  self->window->clear();
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  if (!GTK_IS_WINDOW(top)) return;
  self->window->emplace_back(top, "key-press-event", G_CALLBACK(WindowKeyPress), widget);
  self->window->emplace_back(top, "focus", G_CALLBACK(WindowFocus), widget);
  self->window->emplace_back(top, "window-state-event", G_CALLBACK(WindowState), widget);
}

void Dispose(GObject* object) {
  Of(GTK_WIDGET(object))->window->clear();
  G_OBJECT_CLASS(tarvenna_surface_parent_class)->dispose(object);
}

void Finalize(GObject* object) {
  auto* self = reinterpret_cast<TarvennaSurface*>(object);
  delete self->stack;
  delete self->lines;
  delete self->window;
  G_OBJECT_CLASS(tarvenna_surface_parent_class)->finalize(object);
}

void tarvenna_surface_class_init(TarvennaSurfaceClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = Dispose;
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
  self->window = new std::vector<base::SignalConnection>;
  g_signal_connect(self, "hierarchy-changed", G_CALLBACK(HierarchyChanged), nullptr);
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

Placement& Surface::PlacementOf(Control& child) {
  TarvennaSurface* self = Of(widget());
  auto it = Find(self, child.widget());
  if (it == self->stack->end()) throw std::logic_error("a placement of a control not on the surface");
  if (!it->placement) it->placement = std::make_shared<Placement>(child.widget());
  return *it->placement;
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
