#include "toolkit/surface.h"

#include <algorithm>
#include <limits>

#include <gdkmm/general.h>

namespace tarvenna::toolkit {

Surface::Surface() {
  set_has_window(false);
  set_redraw_on_allocate(false);
}

void Surface::Place(Gtk::Widget& child, const Gdk::Rectangle& rect, int tab_index) {
  Adopt(child, rect, false, tab_index);
}

void Surface::DockBottom(Gtk::Widget& child, int height, int tab_index) {
  Adopt(child, Gdk::Rectangle(0, 0, 0, height), true, tab_index);
}

std::vector<Surface::Child>::iterator Surface::Find(const Gtk::Widget* child) {
  return std::find_if(stack_.begin(), stack_.end(), [&](const Child& c) { return c.widget == child; });
}

void Surface::Adopt(Gtk::Widget& child, const Gdk::Rectangle& rect, bool docked, int tab_index) {
  stack_.push_back(Child{&child, rect, docked, tab_index, {}});
  stack_.back().mapped =
      child.signal_map().connect(sigc::bind(sigc::mem_fun(*this, &Surface::KeepStacked), &child), true);
  child.set_parent(*this);
}

// Showing a child's window raises it on top of its siblings: a child
// shown later than those above it would cover them. Theirs are raised
// again, in their order.
void Surface::KeepStacked(Gtk::Widget* mapped) {
  auto it = Find(mapped);
  if (it == stack_.end()) return;
  for (++it; it != stack_.end(); ++it)
    if (it->widget->get_has_window())
      if (auto window = it->widget->get_window()) window->raise();
}

void Surface::BringToFront(Gtk::Widget& child) {
  auto it = Find(&child);
  if (it == stack_.end()) return;
  std::rotate(it, it + 1, stack_.end());
  // A child with a window of its own is stacked by that window.
  if (child.get_has_window())
    if (auto window = child.get_window()) window->raise();
  queue_draw();
}

void Surface::AddLine(int x, int y1, int y2, SystemColor color) {
  lines_.push_back(Line{x, y1, y2, color});
  queue_draw();
}

Gdk::Rectangle Surface::Resolve(const Child& child) const {
  const Gtk::Allocation area = get_allocation();
  if (child.docked) {
    const int height = child.rect.get_height();
    return Gdk::Rectangle(area.get_x(), area.get_y() + area.get_height() - height, area.get_width(), height);
  }
  return Gdk::Rectangle(area.get_x() + child.rect.get_x(), area.get_y() + child.rect.get_y(),
                        child.rect.get_width(), child.rect.get_height());
}

Gdk::Rectangle Surface::ChildRect(const Gtk::Widget& child) const {
  const Gtk::Allocation area = get_allocation();
  const Gtk::Allocation a = child.get_allocation();
  return Gdk::Rectangle(a.get_x() - area.get_x(), a.get_y() - area.get_y(), a.get_width(), a.get_height());
}

// After every placed child in the order of the Tab key.
void Surface::on_add(Gtk::Widget* widget) {
  if (widget) Place(*widget, Gdk::Rectangle(0, 0, 0, 0), std::numeric_limits<int>::max());
}

void Surface::on_remove(Gtk::Widget* widget) {
  auto it = Find(widget);
  if (it == stack_.end()) return;
  const bool was_visible = widget->get_visible();
  it->mapped.disconnect();
  stack_.erase(it);
  widget->unparent();
  if (was_visible) queue_resize();
}

GType Surface::child_type_vfunc() const { return Gtk::Widget::get_type(); }

void Surface::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  // The callback may remove the child it is given.
  std::vector<Child> children = stack_;
  for (const Child& child : children) callback(child.widget->gobj(), data);
}

// The surface asks for no space: the window's own default size decides,
// and whatever falls outside the client area is cut off.
void Surface::get_preferred_width_vfunc(int& minimum, int& natural) const { minimum = natural = 0; }
void Surface::get_preferred_height_vfunc(int& minimum, int& natural) const { minimum = natural = 0; }

void Surface::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  for (const Child& child : stack_) {
    if (!child.widget->get_visible()) continue;
    // GTK wants to be asked for a size before it is given one; the answer
    // does not change the rectangle.
    Gtk::Requisition minimum, natural;
    child.widget->get_preferred_size(minimum, natural);
    Gtk::Allocation rect(Resolve(child));
    child.widget->size_allocate(rect);
  }
}

bool Surface::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  auto style = get_style_context();
  for (const Line& line : lines_) {
    Gdk::Cairo::set_source_rgba(cr, ColorOf(line.color, style));
    cr->rectangle(line.x, line.y1, 1, line.y2 - line.y1);
    cr->fill();
  }
  return Gtk::Container::on_draw(cr);
}

std::vector<Gtk::Widget*> Surface::TabOrder() const {
  std::vector<Child> children = stack_;
  std::stable_sort(children.begin(), children.end(),
                   [](const Child& a, const Child& b) { return a.tab_index < b.tab_index; });
  std::vector<Gtk::Widget*> order;
  for (const Child& child : children) order.push_back(child.widget);
  return order;
}

bool Surface::on_focus(Gtk::DirectionType direction) {
  if (direction != Gtk::DIR_TAB_FORWARD && direction != Gtk::DIR_TAB_BACKWARD)
    return Gtk::Container::on_focus(direction);
  std::vector<Gtk::Widget*> order = TabOrder();
  if (direction == Gtk::DIR_TAB_BACKWARD) std::reverse(order.begin(), order.end());
  auto it = order.begin();
  if (Gtk::Widget* current = get_focus_child()) {
    it = std::find(order.begin(), order.end(), current);
    if (it == order.end()) it = order.begin();
    else if ((*it)->child_focus(direction)) return true;
    else ++it;
  }
  for (; it != order.end(); ++it)
    if ((*it)->get_visible() && (*it)->get_sensitive() && (*it)->child_focus(direction)) return true;
  return false;
}

}  // namespace tarvenna::toolkit
