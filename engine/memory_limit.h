#pragma once
// How much memory the web content of one process may take before WebKit
// ends that process, and how WebKit holds it to that.
//
// The limit is a quarter of the machine's memory, and 4 GiB at most: far
// above what real pages take (a heavy one holds a few hundred megabytes),
// and low enough that a page taking memory without end is stopped while
// the rest of the desktop still has room. A machine that cannot tell its
// memory gets the most.

namespace tarvenna::engine {

inline constexpr unsigned kMostMemoryMb = 4096;

// pages and page_size as sysconf(_SC_PHYS_PAGES) and (_SC_PAGE_SIZE) give
// them, -1 when it cannot tell.
unsigned WebMemoryLimitMb(long pages, long page_size);

// Shares of the limit. From the first WebKit frees what the page can do
// without (caches), from the second also what it keeps for speed; at the
// third it ends the process. Below half the limit a page pays nothing.
inline constexpr double kConservativeThreshold = 0.5;
inline constexpr double kStrictThreshold = 0.75;
inline constexpr double kKillThreshold = 1.0;
// How often WebKit looks at each web process's size, in seconds. It
// measures the size afresh only when its last measure is a second old, so
// looking every second would find it fresh only every other time; a page
// that grows fast gets beyond the limit what it takes meanwhile.
inline constexpr double kMeasureEverySeconds = 0.5;

}  // namespace tarvenna::engine
