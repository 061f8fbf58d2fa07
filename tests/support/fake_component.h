#pragma once
// A browser component without an engine, for tests where the engine is not
// the subject: it records what it is asked, fails on request, and raises
// its events when the test says so.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "toolkit/control.h"

#include "engine/browser_component.h"

namespace tarvenna::testing {

class FakeComponent final : public engine::BrowserComponent {
 public:
  FakeComponent();
  ~FakeComponent() override;

  void GoBack() override { Call("GoBack"); }
  void GoForward() override { Call("GoForward"); }
  void Refresh() override { Call("Refresh"); }
  void Stop() override { Call("Stop"); }
  void GoHome() override { Call("GoHome"); }
  void Navigate(const std::string& address) override { Call("Navigate", address); }
  std::string LocationName() const override;
  std::string LocationURL() const override;
  bool Composing() const override { return composing; }
  bool PageFullscreen() const override { return page_fullscreen; }
  void SetRegisterAsBrowser(bool top_level) override;
  std::shared_ptr<engine::AutomationObject> Object() override { return object; }
  toolkit::Control& Widget() override { return area; }
  void SetPlacement(toolkit::Placement&) override {}

  // What was asked, in order: "GoBack", "Navigate http://a", "LocationName"…
  mutable std::vector<std::string> calls;
  // Operations that throw engine::ComponentError: "Stop", "LocationName"…
  std::set<std::string> failing;
  // Called with each request as it is recorded, before it fails or does
  // anything: what a test has the engine do meanwhile.
  std::function<void(const FakeComponent&, const std::string& call)> on_call;

  std::string location_name;
  std::string location_url;
  bool register_as_browser = false;
  bool composing = false;
  bool page_fullscreen = false;
  std::shared_ptr<engine::AutomationObject> object;
  toolkit::Control area;  // a drawing area, where the page would be

  static int live;  // fakes not yet destroyed

 private:
  void Call(const std::string& operation, const std::string& argument = {}) const;
};

class FakeFactory final : public engine::ComponentFactory {
 public:
  std::unique_ptr<engine::BrowserComponent> CreateComponent() override;
  // Every component made so far, newest last (may dangle once destroyed).
  std::vector<FakeComponent*> made;
  // Operations the components it makes will fail, and their on_call.
  std::set<std::string> failing;
  std::function<void(const FakeComponent&, const std::string& call)> on_call;
};

}  // namespace tarvenna::testing
