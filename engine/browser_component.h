#pragma once
// The browser component a window hosts: the operations the window asks of
// it and the events it raises back. Only engine/ knows what is behind it.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/signal.h"
#include "toolkit/control.h"
#include "toolkit/placement.h"

namespace tarvenna::engine {

// Every operation reports its failure as this one type.
class ComponentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The component's own automation object: what a component that asked for a
// new window receives as the browser of that window. Opaque to the window.
class AutomationObject {
 public:
  virtual ~AutomationObject() = default;
};

class BrowserComponent {
 public:
  virtual ~BrowserComponent() = default;

  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void Refresh() = 0;
  virtual void Stop() = 0;
  virtual void GoHome() = 0;
  virtual void Navigate(const std::string& address) = 0;

  // The name of the current page: its title, or its address when it has
  // none; "" before any page.
  virtual std::string LocationName() const = 0;
  // The address of the current page; "" before any page.
  virtual std::string LocationURL() const = 0;

  // An input method is composing text in the page (typed, not yet
  // committed): until it has done, every key is the input method's.
  virtual bool Composing() const = 0;

  // The page has taken the whole screen (a video, a game) and has it
  // still; the window gives it back on Esc.
  virtual bool PageFullscreen() const = 0;

  // Marks the component as a top-level browser window.
  virtual void SetRegisterAsBrowser(bool top_level) = 0;

  virtual std::shared_ptr<AutomationObject> Object() = 0;

  // The control that shows the pages, for the window to place.
  virtual toolkit::Control& Widget() = 0;
  // Where the window has placed it: what of the page the user sees, and
  // what the window does around it. Given once the page is on the
  // window's surface, and there until the component goes.
  virtual void SetPlacement(toolkit::Placement& placement) = 0;

  // Progress in the component's own units (see the implementation).
  base::Signal<void(std::int32_t progress, std::int32_t progress_max)> ProgressChange;
  base::Signal<void()> DownloadBegin;
  base::Signal<void()> DownloadComplete;
  base::Signal<void(const std::string& text)> TitleChange;
  // A page asks for a new window. The handler puts the new window's
  // component object into pp_disp; setting cancel refuses the request.
  base::Signal<void(std::shared_ptr<AutomationObject>& pp_disp, bool& cancel)> NewWindow2;
};

// Makes the component of each new window. A component made while another
// component is raising NewWindow2 belongs to the window being asked for.
class ComponentFactory {
 public:
  virtual ~ComponentFactory() = default;
  virtual std::unique_ptr<BrowserComponent> CreateComponent() = 0;
};

}  // namespace tarvenna::engine
