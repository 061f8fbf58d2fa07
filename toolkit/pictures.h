#pragma once
// Pictures bundled into the program, decoded once however many windows
// show them.

typedef struct _GdkPixbuf GdkPixbuf;

namespace tarvenna::toolkit {

// The picture at resource_path; the program keeps it. Throws
// std::runtime_error when it is not there or cannot be read.
GdkPixbuf* BundledPicture(const char* resource_path);

}  // namespace tarvenna::toolkit
