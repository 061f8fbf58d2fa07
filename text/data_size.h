#pragma once
// An amount of data as a person reads it: "1.2 MB", "10 MB", "512 B".

#include <cstdint>
#include <string>

namespace tarvenna::text {

// In the units the desktop itself uses (GLib's, GNOME's file manager's):
// powers of 1000, B, KB, MB, GB, TB. Three figures at most: one decimal
// below 10, none from 10 on. Rounded down, so that what has arrived never
// reads as the whole before it is. The same in every language: Chinese
// readers know these units from every browser and file manager.
std::string ShownSize(std::uint64_t bytes);

}  // namespace tarvenna::text
