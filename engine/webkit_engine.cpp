#include "engine/webkit_engine.h"

#include <unistd.h>

#include <webkit2/webkit2.h>

#include "engine/closing_pages.h"
#include "engine/page/downloads.h"
#include "engine/page/running_downloads.h"
#include "engine/graphics_hardware.h"
#include "engine/home_page.h"
#include "engine/memory_limit.h"
#include "base/helper_processes.h"
#include "engine/webkit_component.h"

namespace tarvenna::engine {

EngineSettings DefaultEngineSettings() { return EngineSettings{kHomeAddress}; }

namespace {

// The GL drivers WebKit draws with keep compiled shaders on disk: Mesa in
// the user's cache directory, NVIDIA's in the home directory. GStreamer,
// which the web processes load for media, keeps a registry of its plugins
// in the cache directory too. The browser writes nothing, so it tells the
// drivers not to and points the registry into a directory of this run
// (inside the sandbox, the sandbox's own), unless the user has said
// otherwise. WebKit's processes inherit it; the first engine sets it,
// before WebKit has started anything.
void KeepCachesOffDisk() {
  static const bool done = [] {
    g_setenv("MESA_SHADER_CACHE_DISABLE", "true", FALSE);
    g_setenv("__GL_SHADER_DISK_CACHE", "0", FALSE);
    if (!g_getenv("GST_REGISTRY_1_0") && !g_getenv("GST_REGISTRY"))
      g_setenv("GST_REGISTRY", (base::RunDirectory() + "/gstreamer-registry.bin").c_str(), TRUE);
    base::NoteSharedDirectories();
    return true;
  }();
  static_cast<void>(done);
}

// Ephemeral: the browser keeps no cookies, storage or cache on disk, and
// each process is independent of every other.
//
// Left to itself WebKit never ends a web process for its size, so one page
// could take all of the machine's memory. Past its limit (memory_limit.h)
// the web process is ended instead, taking only its own pages with it,
// and they say so.
WebKitWebContext* NewContext(const EngineSettings& settings) {
  KeepCachesOffDisk();
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(
      memory, settings.web_memory_limit_mb ? settings.web_memory_limit_mb
                                           : WebMemoryLimitMb(sysconf(_SC_PHYS_PAGES), sysconf(_SC_PAGE_SIZE)));
  // In this order: WebKit refuses a threshold that is not above the one
  // below it, as set so far.
  webkit_memory_pressure_settings_set_kill_threshold(memory, kKillThreshold);
  webkit_memory_pressure_settings_set_strict_threshold(memory, kStrictThreshold);
  webkit_memory_pressure_settings_set_conservative_threshold(memory, kConservativeThreshold);
  webkit_memory_pressure_settings_set_poll_interval(memory, kMeasureEverySeconds);
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                                  "memory-pressure-settings", memory, nullptr));
  webkit_memory_pressure_settings_free(memory);
  g_object_unref(data);
  return context;
}

// Where GL would only be emulated on the processor, pages are drawn without
// compositing: a page is then shown in about half the time, and each
// further window costs a few megabytes instead of fifty. WebGL and 3D
// transforms still work.
WebKitSettings* NewViewSettings(bool hardware_acceleration) {
  WebKitSettings* settings = webkit_settings_new();
  if (!hardware_acceleration)
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return settings;
}

}  // namespace

// Web content runs in WebKit's sandbox.
WebKitEngine::WebKitEngine(EngineSettings settings)
    : settings_(std::move(settings)),
      context_(NewContext(settings_)),
      hardware_acceleration_(settings_.hardware_acceleration ? *settings_.hardware_acceleration
                                                             : HasGraphicsHardware()),
      view_settings_(NewViewSettings(hardware_acceleration_)),
      closing_(std::make_unique<ClosingPages>()),
      downloads_(std::make_unique<page::RunningDownloads>(context_)) {
  if (!settings_.clock) settings_.clock = g_get_monotonic_time;
  webkit_web_context_set_sandbox_enabled(context_, TRUE);
  RegisterHomeScheme(context_);
  page::AskWhereToSave(context_);
}

WebKitEngine::~WebKitEngine() {
  downloads_.reset();
  closing_.reset();
  g_object_unref(view_settings_);
  g_object_unref(context_);
}

std::unique_ptr<BrowserComponent> WebKitEngine::CreateComponent() {
  return std::make_unique<WebKitComponent>(*this);
}

}  // namespace tarvenna::engine
