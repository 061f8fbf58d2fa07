// Whether pages are composited follows the machine: a machine whose GL is
// only emulated on the processor draws them without compositing.

#include <gtest/gtest.h>

#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/graphics_hardware.h"
#include "engine/webkit_component.h"
#include "engine/webkit_engine.h"

namespace tarvenna {
namespace {

// A device node through which a GL driver reaches graphics hardware.
bool HasGraphicsDeviceNodes() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
    if (entry.path().filename().string().starts_with("renderD")) return true;
  return std::filesystem::exists("/dev/nvidiactl", error);
}

TEST(GraphicsHardware, AMachineWithoutGraphicsDevicesDrawsPagesWithoutCompositing) {
  if (HasGraphicsDeviceNodes()) GTEST_SKIP() << "this machine has graphics hardware";
  EXPECT_FALSE(engine::HasGraphicsHardware()) << "EGL's software renderer was taken for hardware";
  EXPECT_FALSE(engine::WebKitEngine().HardwareAcceleration());
}

// What WebKit draws the engine's pages with: the settings of a view it makes.
WebKitHardwareAccelerationPolicy PolicyOfItsPages(engine::WebKitEngine& engine) {
  const std::unique_ptr<engine::BrowserComponent> component = engine.CreateComponent();
  WebKitWebView* view = dynamic_cast<engine::WebKitComponent&>(*component).View();
  return webkit_settings_get_hardware_acceleration_policy(webkit_web_view_get_settings(view));
}

// With the hardware, WebKit composites as it chooses; without, never.
TEST(GraphicsHardware, TheEngineTakesTheChoiceItIsGiven) {
  for (bool choice : {true, false}) {
    SCOPED_TRACE(choice ? "with the hardware" : "without");
    engine::EngineSettings settings = engine::DefaultEngineSettings();
    settings.hardware_acceleration = choice;
    engine::WebKitEngine engine(settings);
    EXPECT_EQ(PolicyOfItsPages(engine) != WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, choice);
  }
}

}  // namespace
}  // namespace tarvenna
