#pragma once
// How much memory the web content of one process may take before WebKit
// ends that process: half of the machine's memory. A machine that cannot
// tell its memory gets a limit that real pages never reach.

namespace tarvenna::engine {

inline constexpr unsigned kMemoryLimitWhenUnknownMb = 4096;

// pages and page_size as sysconf(_SC_PHYS_PAGES) and (_SC_PAGE_SIZE) give
// them, -1 when it cannot tell.
unsigned WebMemoryLimitMb(long pages, long page_size);

}  // namespace tarvenna::engine
