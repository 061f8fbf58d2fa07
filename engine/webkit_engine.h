#pragma once
// The WebKit side of the browser: one web context for the whole process,
// and the factory that gives each window its own component.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/browser_component.h"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitSettings WebKitSettings;

namespace tarvenna::engine {

class ClosingPages;
namespace page {
class RunningDownloads;
}

struct EngineSettings {
  // The component's home page. The program keeps the bundled start page;
  // tests point it at their own server.
  std::string home_address;
  // How much memory, in megabytes, the web content of one process may
  // take before that process is ended; 0: as memory_limit.h says.
  // Tests lower it.
  unsigned web_memory_limit_mb = 0;
  // Whether WebKit may composite pages with the graphics hardware (as it
  // chooses) or draws them without compositing. Unset: as the machine
  // allows; tests choose.
  std::optional<bool> hardware_acceleration = std::nullopt;
  // What the pages' clicks and keys are timed by, in microseconds of a
  // clock that only goes forward; unset: GLib's monotonic clock. Tests
  // move it on, to make a click old without waiting.
  std::function<std::int64_t()> clock = nullptr;
};

// The bundled start page, served from inside the program.
EngineSettings DefaultEngineSettings();

class WebKitEngine final : public ComponentFactory {
 public:
  explicit WebKitEngine(EngineSettings settings = DefaultEngineSettings());
  ~WebKitEngine() override;
  WebKitEngine(const WebKitEngine&) = delete;
  WebKitEngine& operator=(const WebKitEngine&) = delete;

  std::unique_ptr<BrowserComponent> CreateComponent() override;

  const std::string& HomeAddress() const { return settings_.home_address; }
  WebKitWebContext* Context() const { return context_; }
  // One set of settings for every page the engine shows.
  WebKitSettings* ViewSettings() const { return view_settings_; }
  bool HardwareAcceleration() const { return hardware_acceleration_; }
  const std::function<std::int64_t()>& Clock() const { return settings_.clock; }
  // Where the pages of closed windows go.
  ClosingPages& Closing() { return *closing_; }
  // Every download, from its start to its end.
  page::RunningDownloads& Downloads() { return *downloads_; }
  // The components alive now: each counts itself in and out.
  int& Components() { return components_; }

 private:
  EngineSettings settings_;
  WebKitWebContext* context_;
  bool hardware_acceleration_;
  WebKitSettings* view_settings_;
  std::unique_ptr<ClosingPages> closing_;
  std::unique_ptr<page::RunningDownloads> downloads_;
  int components_ = 0;
};

}  // namespace tarvenna::engine
