/*
 * Stands in for the engine by routing its operations through Call, which logs them and may run a
 * hook or throw. The factory hands its settings to each new fake and keeps a plain pointer to it,
 * while the caller owns it.
 */
#include "tests/support/fake_component.h"

#include <gtk/gtk.h>

namespace tarvenna::testing {

int FakeComponent::live = 0;

FakeComponent::FakeComponent()
    : object(std::make_shared<engine::AutomationObject>()), area(gtk_drawing_area_new()) {
  ++live;
}
FakeComponent::~FakeComponent() { --live; }

void FakeComponent::Call(const std::string& operation, const std::string& argument) const {
  // Navigate keeps its space even for an empty address, giving "Navigate ", while Stop is logged
  // as "Stop".
  const std::string call = argument.empty() && operation != "Navigate" ? operation : operation + " " + argument;
  calls.push_back(call);
  if (on_call) on_call(*this, call);
  // Failures match the bare operation name, not the logged text with its argument.
  if (failing.count(operation)) throw engine::ComponentError(operation + " failed");
}

std::string FakeComponent::LocationName() const {
  Call("LocationName");
  return location_name;
}

std::string FakeComponent::LocationURL() const {
  Call("LocationURL");
  return location_url;
}

void FakeComponent::SetRegisterAsBrowser(bool top_level) {
  Call("RegisterAsBrowser", top_level ? "true" : "false");
  register_as_browser = top_level;
}

std::unique_ptr<engine::BrowserComponent> FakeFactory::CreateComponent() {
  auto component = std::make_unique<FakeComponent>();
  // These are copies: changing the factory later affects only components made afterwards.
  component->failing = failing;
  component->on_call = on_call;
  made.push_back(component.get());
  return component;
}

}  // namespace tarvenna::testing
