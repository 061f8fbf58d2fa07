/*
 * Turns the layout table into live controls on one surface. Each row is built by Make, named,
 * recorded and placed; then the separator lines are added and the component gets its placement.
 * made_ keeps the toolkit controls, browser_ the component, and by_row_ points to both kinds in
 * table order.
 */
#include "window/controls.h"

#include "toolkit/combo_box.h"
#include "toolkit/picture_button.h"
#include "toolkit/progress_bar.h"
#include "toolkit/status_bar.h"
#include "toolkit/units.h"
#include "window/layout.h"
#include "window/texts.h"

namespace tarvenna::window {

using toolkit::TwipsToPixels;

Controls::Controls(engine::ComponentFactory& factory) {
  for (const layout::Control& row : layout::kControls) {
    toolkit::Control& control = Make(row, factory);
    control.SetName(row.name);
    by_row_.push_back(&control);
    // A docked row uses only its height. Each measure is rounded on its own: 113 twips give (113 +
    // 7) / 15 = 8 pixels, 112 give 7.
    if (row.kind == layout::Kind::kStatusBar)
      form_.DockBottom(control, TwipsToPixels(row.rect.height), row.tab_index);
    else
      form_.Place(control, TwipsToPixels(row.rect), row.tab_index);
  }
  for (const layout::Line& line : layout::kLines)
    form_.AddLine(TwipsToPixels(line.x), TwipsToPixels(line.y1), TwipsToPixels(line.y2), line.color);
  // The component hears from the surface what of its page the user sees,
  // and what the window does around it.
  browser_->SetPlacement(form_.PlacementOf(browser_->Widget()));
}

// The body runs before any member is destroyed, so the surface and the component's widget both
// still exist here.
Controls::~Controls() {
  if (browser_) form_.Remove(browser_->Widget());
}

void Controls::ShowAll() { form_.ShowAll(); }

toolkit::Control& Controls::Make(const layout::Control& row, engine::ComponentFactory& factory) {
  switch (row.kind) {
    case layout::Kind::kButton: made_.push_back(std::make_unique<toolkit::PictureButton>(row.text, row.picture)); break;
    case layout::Kind::kAddressBox:
      made_.push_back(std::make_unique<toolkit::ComboBox>(texts::kAddressBoxName));
      break;
    case layout::Kind::kStatusBar: made_.push_back(std::make_unique<toolkit::StatusBar>()); break;
    case layout::Kind::kProgressBar:
      made_.push_back(std::make_unique<toolkit::ProgressBar>(texts::kProgressBarName));
      break;
    // The component is not put in made_, so made_.back() would be an earlier row's control; this
    // case returns its widget directly.
    case layout::Kind::kBrowser:
      browser_ = factory.CreateComponent();
      return browser_->Widget();
  }
  return *made_.back();
}

}  // namespace tarvenna::window
