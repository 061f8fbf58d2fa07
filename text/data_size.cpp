/*
 * Divides by 1000 until the figure falls below 1000 or TB is reached, and cuts the remainder off:
 * 1999 bytes give "1.9 KB".
 */
#include "text/data_size.h"

#include <array>

namespace tarvenna::text {

std::string ShownSize(std::uint64_t bytes) {
  static constexpr std::array<const char*, 5> kUnits = {"B", "KB", "MB", "GB", "TB"};
  if (bytes < 1000) return std::to_string(bytes) + " B";
  // In tenths of the unit chosen, for the one decimal below 10.
  std::uint64_t unit = 1;
  std::size_t index = 0;
  while (index + 1 < kUnits.size() && bytes / unit >= 1000) {
    unit *= 1000;
    ++index;
  }
  const std::uint64_t whole = bytes / unit;
  if (whole >= 10) return std::to_string(whole) + " " + kUnits[index];
  // The early return leaves unit at 1000 or more here, so unit / 10 is never zero.
  const std::uint64_t tenths = bytes / (unit / 10) % 10;
  return std::to_string(whole) + "." + std::to_string(tenths) + " " + kUnits[index];
}

}  // namespace tarvenna::text
