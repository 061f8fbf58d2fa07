/*
 * A map that lives as long as the program shares each decoded picture among its callers.
 */
#include "toolkit/pictures.h"

#include <map>

namespace tarvenna::toolkit {

Glib::RefPtr<Gdk::Pixbuf> BundledPicture(const std::string& resource_path) {
  static std::map<std::string, Glib::RefPtr<Gdk::Pixbuf>> decoded;
  // A new path gets an empty entry; if decoding throws, it stays empty and the next call tries
  // again.
  auto& picture = decoded[resource_path];
  if (!picture) picture = Gdk::Pixbuf::create_from_resource(resource_path);
  return picture;
}

}  // namespace tarvenna::toolkit
