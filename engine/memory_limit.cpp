/*
 * Reckons the limit in whole megabytes from sysconf's two figures.
 */
#include "engine/memory_limit.h"

#include <algorithm>

namespace tarvenna::engine {

unsigned WebMemoryLimitMb(long pages, long page_size) {
  if (pages <= 0 || page_size <= 0) return kMostMemoryMb;
  const unsigned long long memory_mb =
      static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page_size) / (1024 * 1024);
  // 8 GiB gives 2048, 32 GiB is cut to 4096, and under 4 MB gives 1, not 0.
  return static_cast<unsigned>(std::clamp<unsigned long long>(memory_mb / 4, 1, kMostMemoryMb));
}

}  // namespace tarvenna::engine
