#pragma once
// The processes a test's browser runs on: the web content processes WebKit
// starts for it (inside their sandbox, so found by walking the process
// tree from the test), and what they cost in memory.

#include <string>
#include <sys/types.h>
#include <vector>

namespace tarvenna::testing {

// Every process below this one: children, their children and so on.
std::vector<pid_t> Descendants();
// Those of them that run web content (WebKitWebProcess), oldest first.
std::vector<pid_t> WebProcesses();
// The name the kernel keeps for a process ("bwrap"), or "" once it is gone.
std::string ProcessName(pid_t pid);
// The browser's own process below this one (the program a test runs), or
// 0 while there is none.
pid_t ProgramPid();
// The namespace a process is in, as its /proc/<pid>/ns/<kind> link reads
// ("mnt:[4026531841]"), or "" when it cannot be read.
std::string Namespace(pid_t pid, const std::string& kind);

// This process's resident memory (VmRSS), in kilobytes; and another's, or
// 0 once it is gone.
long ResidentKb();
long ResidentKbOf(pid_t pid);
// The proportional set size of this process and all below it, in kilobytes:
// shared pages are split among those that share them, so the sum is what
// the whole browser takes.
long TreePssKb();

}  // namespace tarvenna::testing
