#include "engine/memory_limit.h"

#include <algorithm>
#include <limits>

namespace tarvenna::engine {

unsigned WebMemoryLimitMb(long pages, long page_size) {
  if (pages <= 0 || page_size <= 0) return kMemoryLimitWhenUnknownMb;
  const unsigned long long memory_mb =
      static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page_size) / (1024 * 1024);
  return static_cast<unsigned>(
      std::clamp<unsigned long long>(memory_mb / 2, 1, std::numeric_limits<unsigned>::max()));
}

}  // namespace tarvenna::engine
