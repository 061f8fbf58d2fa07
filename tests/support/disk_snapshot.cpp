/*
 * Flattens directory trees into a map from path to a short description (kind or size, then
 * modification time) and compares two such maps by that text alone. Both snapshots need the same
 * places, and a path gone from the later one is not reported.
 */
#include "tests/support/disk_snapshot.h"

#include <filesystem>
#include <system_error>

namespace tarvenna::testing {

namespace fs = std::filesystem;

Snapshot TakeSnapshot(const std::vector<std::string>& places) {
  Snapshot snapshot;
  for (const std::string& place : places) {
    std::error_code error;
    // A place that does not exist yields the end iterator through the error code, so it adds
    // nothing and does not throw.
    for (auto it = fs::recursive_directory_iterator(place, fs::directory_options::skip_permission_denied, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
      const auto status = it->symlink_status(error);
      std::string what = fs::is_directory(status) ? "directory" : std::to_string(it->file_size(error)) + " bytes";
      what += ", changed " + std::to_string(it->last_write_time(error).time_since_epoch().count());
      snapshot[it->path().string()] = what;
    }
  }
  return snapshot;
}

std::vector<std::string> Written(const Snapshot& before, const Snapshot& after) {
  std::vector<std::string> written;
  for (const auto& [path, what] : after) {
    auto it = before.find(path);
    if (it == before.end() || it->second != what) written.push_back(path + " (" + what + ")");
  }
  return written;
}

}  // namespace tarvenna::testing
