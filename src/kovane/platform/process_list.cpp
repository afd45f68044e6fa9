/*
 * Collects a process and its descendants breadth first from a flat list, either one passed in or
 * the machine's own.
 */
#include "kovane/platform/process_list.hpp"

#include <unordered_set>

namespace kovane::platform {

std::vector<std::uint32_t> Getppids(std::uint32_t pid, const std::vector<ProcessInfo>& processes) {
  std::vector<std::uint32_t> result{pid};
  std::unordered_set<std::uint32_t> seen{pid};
  // The result grows while it is walked, so that grandchildren follow children.
  for (std::size_t next = 0; next < result.size(); ++next) {
    // A copy, as push_back below may move the elements.
    std::uint32_t parent = result[next];
    for (const ProcessInfo& process : processes) {
      // insert tells whether the ID is new, which ends cycles.
      if (process.PPid == parent && seen.insert(process.Pid).second) result.push_back(process.Pid);
    }
  }
  return result;
}

std::vector<std::uint32_t> Getppids(std::uint32_t pid) {
  std::string error;
  std::vector<ProcessInfo> processes = GetProcs(error);
  if (!error.empty()) return {pid};
  return Getppids(pid, processes);
}

}  // namespace kovane::platform
