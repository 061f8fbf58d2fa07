/*
 * Asks EGL for its devices, with no display opened, and looks in each one's extension string for
 * Mesa's software mark, stopping at the first device without it.
 */
#include "engine/graphics_hardware.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <string_view>
#include <vector>

namespace tarvenna::engine {
namespace {

// Compares whole names between blanks, as a substring search would also accept a longer name
// containing this one; null lists nothing.
bool Lists(const char* extensions, std::string_view name) {
  if (!extensions) return false;
  for (std::string_view rest = extensions; !rest.empty();) {
    const auto end = rest.find(' ');
    if (rest.substr(0, end) == name) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

bool HasGraphicsHardware() {
  if (!Lists(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_EXT_device_enumeration")) return true;
  const auto query_devices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
  const auto query_string =
      reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
  if (!query_devices || !query_string) return true;
  EGLint count = 0;
  if (!query_devices(0, nullptr, &count) || count <= 0) return true;
  std::vector<EGLDeviceEXT> devices(count);
  // The first call only counted; this one fills the array and sets count to the number written,
  // which bounds the loop.
  if (!query_devices(count, devices.data(), &count)) return true;
  // A device whose string comes back null counts as hardware.
  for (EGLint i = 0; i < count; ++i)
    if (!Lists(query_string(devices[i], EGL_EXTENSIONS), "EGL_MESA_device_software")) return true;
  return false;
}

}  // namespace tarvenna::engine
