/*
 * Reads /proc afresh at each call and keeps nothing between calls. Descendants rebuilds the
 * process tree from each process's parent, and the searches by name and the memory total work on
 * its result. A process can end between the listing and the reading of its files; they then read
 * as empty, which comes out as an empty name or 0.
 */
#include "tests/support/processes.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace tarvenna::testing {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The parent of a process, from /proc/<pid>/stat; its name is in
// parentheses and may itself hold spaces and parentheses.
pid_t ParentOf(const std::string& stat) {
  // Searching from the end skips any parenthesis in the name: "42 (a) b) S 7" leaves " S 7", so
  // the state is S and the parent 7.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 1));
  std::string state;
  pid_t parent = 0;
  fields >> state >> parent;
  return parent;
}

// A "Name:   value kB" line of a /proc status-like file, in kilobytes.
long Field(const std::string& text, const std::string& name) {
  std::istringstream lines(text);
  std::string line;
  // The match must start the line and include the colon, so "Pss" does not pick up "Pss_Anon:".
  // stol skips the blanks before the number and stops at "kB".
  while (std::getline(lines, line))
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
  return 0;
}

}  // namespace

std::vector<pid_t> Descendants() {
  std::multimap<pid_t, pid_t> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    const pid_t pid = std::stoi(name);
    // A process that has just ended gets parent 0 and so is never reached from this one.
    children.emplace(ParentOf(ReadFile("/proc/" + name + "/stat")), pid);
  }
  std::vector<pid_t> found;
  std::vector<pid_t> pending{getpid()};
  while (!pending.empty()) {
    const pid_t parent = pending.back();
    pending.pop_back();
    auto [from, to] = children.equal_range(parent);
    for (auto it = from; it != to; ++it) {
      found.push_back(it->second);
      pending.push_back(it->second);
    }
  }
  // Ascending pids are the order of starting as long as the kernel's numbering has not wrapped
  // round.
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<pid_t> WebProcesses() {
  std::vector<pid_t> web;
  // The kernel keeps the first 15 characters of a process's name.
  for (pid_t pid : Descendants())
    if (ProcessName(pid) == "WebKitWebProces") web.push_back(pid);
  return web;
}

std::string ProcessName(pid_t pid) {
  std::string name = ReadFile("/proc/" + std::to_string(pid) + "/comm");
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

pid_t ProgramPid() {
  for (pid_t pid : Descendants())
    if (ProcessName(pid) == "tarvenna") return pid;
  return 0;
}

std::string Namespace(pid_t pid, const std::string& kind) {
  std::error_code error;
  // With an error code the call does not throw when the process is gone or its link may not be
  // read.
  const auto target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/ns/" + kind, error);
  return error ? std::string() : target.string();
}

long ResidentKb() { return Field(ReadFile("/proc/self/status"), "VmRSS"); }

long ResidentKbOf(pid_t pid) { return Field(ReadFile("/proc/" + std::to_string(pid) + "/status"), "VmRSS"); }

long TreePssKb() {
  // Descendants leaves out this process, so its share is counted first.
  long total = Field(ReadFile("/proc/self/smaps_rollup"), "Pss");
  for (pid_t pid : Descendants()) total += Field(ReadFile("/proc/" + std::to_string(pid) + "/smaps_rollup"), "Pss");
  return total;
}

}  // namespace tarvenna::testing
