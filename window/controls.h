#pragma once
// A browser window's controls, each made, named and placed on the window's
// surface as its row of the layout's table says, and the separator lines
// drawn beneath them.

#include <cstddef>
#include <memory>
#include <vector>

#include <gtkmm/widget.h>

#include "engine/browser_component.h"
#include "toolkit/surface.h"

namespace tarvenna::window {

namespace layout {
struct Control;
}

class Controls {
 public:
  // The browser's component comes from factory.
  explicit Controls(engine::ComponentFactory& factory);
  Controls(const Controls&) = delete;
  Controls& operator=(const Controls&) = delete;

  toolkit::Surface& Form() { return form_; }
  engine::BrowserComponent& WebBrowser1() { return *browser_; }

  // The control of a row of the table, as the widget its kind makes;
  // std::bad_cast for another widget.
  template <typename Widget>
  Widget& At(std::size_t row) const {
    return dynamic_cast<Widget&>(*by_row_.at(row));
  }

 private:
  Gtk::Widget& Make(const layout::Control& row, engine::ComponentFactory& factory);

  toolkit::Surface form_;
  std::vector<std::unique_ptr<Gtk::Widget>> made_;  // all but the browser's page
  std::unique_ptr<engine::BrowserComponent> browser_;
  std::vector<Gtk::Widget*> by_row_;
};

}  // namespace tarvenna::window
