// Whether pages are composited follows the machine: a machine whose GL is
// only emulated on the processor draws them without compositing.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/graphics_hardware.h"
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

TEST(GraphicsHardware, TheEngineTakesTheChoiceItIsGiven) {
  for (bool choice : {true, false}) {
    engine::EngineSettings settings = engine::DefaultEngineSettings();
    settings.hardware_acceleration = choice;
    EXPECT_EQ(engine::WebKitEngine(settings).HardwareAcceleration(), choice);
  }
}

}  // namespace
}  // namespace tarvenna
