#pragma once
// What is on disk under some places, to tell afterwards what a browser
// wrote there: every file and directory, each with its size and its time
// of change.

#include <map>
#include <string>
#include <vector>

namespace tarvenna::testing {

using Snapshot = std::map<std::string, std::string>;

Snapshot TakeSnapshot(const std::vector<std::string>& places);

// What is new or changed in after, as "path (what)".
std::vector<std::string> Written(const Snapshot& before, const Snapshot& after);

}  // namespace tarvenna::testing
