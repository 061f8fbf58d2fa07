/*
 * Decodes a bundled picture at the first request for its path and hands out the same one
 * afterwards.
 */
#include "toolkit/pictures.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <map>
#include <stdexcept>
#include <string>

#include "base/g_ref.h"
#include "base/g_unique.h"

namespace tarvenna::toolkit {

GdkPixbuf* BundledPicture(const char* resource_path) {
  static std::map<std::string, base::GRef<GdkPixbuf>> decoded;
  auto& picture = decoded[resource_path];
  if (!picture) {
    base::GErrorOut error;
    picture = base::GRef<GdkPixbuf>::Adopt(gdk_pixbuf_new_from_resource(resource_path, error));
    if (!picture) {
      // The lookup above has already inserted an empty entry. Erasing it leaves the reference
      // picture dangling, so only error is used from here.
      decoded.erase(resource_path);
      throw std::runtime_error(error ? error->message : resource_path);
    }
  }
  return picture.get();
}

}  // namespace tarvenna::toolkit
