#pragma once
// Pictures bundled into the program, decoded once however many windows
// show them.

#include <string>

#include <gdkmm/pixbuf.h>

namespace tarvenna::toolkit {

Glib::RefPtr<Gdk::Pixbuf> BundledPicture(const std::string& resource_path);

}  // namespace tarvenna::toolkit
