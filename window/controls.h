#pragma once
// A browser window's controls, each made, named and placed on the window's
// surface as its row of the layout's table says, and the separator lines
// drawn beneath them.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/browser_component.h"
#include "toolkit/control.h"
#include "toolkit/surface.h"

namespace tarvenna::window {

namespace layout {
struct Control;
}

class Controls {
 public:
  // The browser's component comes from factory.
  explicit Controls(engine::ComponentFactory& factory);
  // The page leaves the surface before its component goes.
  ~Controls();
  Controls(const Controls&) = delete;
  Controls& operator=(const Controls&) = delete;

  toolkit::Surface& Form() { return form_; }
  engine::BrowserComponent& WebBrowser1() { return *browser_; }

  // The control of a row of the table, as the kind of control its row
  // makes; std::bad_cast for another kind.
  template <typename Kind>
  Kind& At(std::size_t row) const {
    return dynamic_cast<Kind&>(*by_row_.at(row));
  }

  // Every control comes into sight, but what a control keeps hidden itself.
  void ShowAll();

 private:
  toolkit::Control& Make(const layout::Control& row, engine::ComponentFactory& factory);

  toolkit::Surface form_;
  std::vector<std::unique_ptr<toolkit::Control>> made_;  // all but the browser's page
  std::unique_ptr<engine::BrowserComponent> browser_;
  std::vector<toolkit::Control*> by_row_;
};

}  // namespace tarvenna::window
