#pragma once
// The window's own surface: children at fixed rectangles, one child docked
// to the bottom edge, vertical lines painted beneath every child, and a
// stacking order that a child can be raised in.
//
// GTK's own fixed containers give a child at least its minimum size and
// make the window at least as large as all children together; a window
// whose restored client area is smaller than its layout needs neither.

#include <vector>

#include <gdkmm/rectangle.h>
#include <gtkmm/container.h>

#include "toolkit/system_colors.h"

namespace tarvenna::toolkit {

class Surface final : public Gtk::Container {
 public:
  Surface();

  // Places child at rect (logical pixels). The Tab key visits children by
  // their tab indices, the lowest first.
  void Place(Gtk::Widget& child, const Gdk::Rectangle& rect, int tab_index);
  // Places child along the whole bottom edge, height pixels high.
  void DockBottom(Gtk::Widget& child, int height, int tab_index);
  // Raises child to the top of the stacking order.
  void BringToFront(Gtk::Widget& child);
  // A 1-pixel vertical line from y1 to y2 at x, in a system colour.
  void AddLine(int x, int y1, int y2, SystemColor color);

  // Where child lies now, relative to the surface.
  Gdk::Rectangle ChildRect(const Gtk::Widget& child) const;

 protected:
  void on_add(Gtk::Widget* widget) override;
  void on_remove(Gtk::Widget* widget) override;
  GType child_type_vfunc() const override;
  void forall_vfunc(gboolean include_internals, GtkCallback callback, gpointer data) override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_focus(Gtk::DirectionType direction) override;

 private:
  struct Child {
    Gtk::Widget* widget;
    Gdk::Rectangle rect;
    bool docked;
    int tab_index;
    sigc::connection mapped;
  };
  struct Line {
    int x, y1, y2;
    SystemColor color;
  };

  void Adopt(Gtk::Widget& child, const Gdk::Rectangle& rect, bool docked, int tab_index);
  std::vector<Child>::iterator Find(const Gtk::Widget* child);
  Gdk::Rectangle Resolve(const Child& child) const;
  void KeepStacked(Gtk::Widget* mapped);
  std::vector<Gtk::Widget*> TabOrder() const;

  std::vector<Child> stack_;  // bottom first: drawing order
  std::vector<Line> lines_;
};

}  // namespace tarvenna::toolkit
