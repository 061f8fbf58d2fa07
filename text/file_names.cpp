#include "text/file_names.h"

#include <gio/gio.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "base/g_unique.h"

namespace tarvenna::text {
namespace {

bool IsName(const std::string& name) {
  return name.find_first_not_of("./\\ \t") != std::string::npos;
}

// A pattern that is a plain extension, "*.zip": not one with wild cards
// or brackets of its own, which name no single extension.
bool PlainExtension(const std::string& pattern) {
  return pattern.size() > 2 && pattern.compare(0, 2, "*.") == 0 &&
         pattern.find_first_of("*?[]/\\", 2) == std::string::npos;
}

// The first plain extension that a database's globs2 file gives type: its
// lines ("50:application/zip:*.zip", "weight:type:pattern[:flags]") come
// with the heaviest first, and each type's usual pattern first among them.
std::string FirstExtensionIn(const std::string& directory, const std::string& type) {
  char* contents = nullptr;
  if (!g_file_get_contents((directory + "/globs2").c_str(), &contents, nullptr, nullptr)) return "";
  const base::GUnique<char> owned(contents);
  std::istringstream lines(contents);
  int best_weight = -1;
  std::string best;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto first = line.find(':');
    const auto second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos || line.compare(first + 1, second - first - 1, type) != 0) continue;
    const auto third = line.find(':', second + 1);
    const std::string pattern = line.substr(second + 1, third == std::string::npos ? third : third - second - 1);
    const int weight = std::atoi(line.c_str());
    if (PlainExtension(pattern) && weight > best_weight) {
      best_weight = weight;
      best = pattern.substr(2);
    }
  }
  return best;
}

}  // namespace

std::string ExtensionOf(const std::string& mime_type) {
  if (mime_type.empty()) return "";
  // GIO's name for the type: an alias ("application/x-zip-compressed")
  // becomes the type the database describes.
  const base::GUnique<char> type(g_content_type_from_mime_type(mime_type.c_str()));
  if (!type) return "";
  // The user's own database first, then the system's, as GIO reads them.
  // (Not from g_content_type_get_mime_dirs(): asked first once GIO has
  // read the database, it has GIO read it again and lose what it had.)
  std::vector<std::string> directories{std::string(g_get_user_data_dir()) + "/mime"};
  for (const char* const* system = g_get_system_data_dirs(); system && *system; ++system)
    directories.push_back(std::string(*system) + "/mime");
  for (const std::string& directory : directories) {
    std::string extension = FirstExtensionIn(directory, type.get());
    if (extension.empty()) continue;
    // What GIO makes of a file of that name is the type again.
    const base::GUnique<char> guessed(
        g_content_type_guess(("x." + extension).c_str(), nullptr, 0, nullptr));
    if (guessed && g_content_type_is_a(guessed.get(), type.get())) return extension;
  }
  return "";
}

std::string NameToSaveAs(const std::string& suggested, const std::string& mime_type, const std::string& stem) {
  if (IsName(suggested)) return suggested;
  const std::string extension = ExtensionOf(mime_type);
  return extension.empty() ? stem : stem + "." + extension;
}

}  // namespace tarvenna::text
