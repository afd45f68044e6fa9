/*
 * Turns /proc entries into ProcessInfo records. `error` is written only on failure and not
 * cleared, so callers must pass it empty.
 */
#include "kovane/platform/proc_stat_linux.hpp"
#include "kovane/platform/process_list.hpp"

namespace kovane::platform {

std::vector<ProcessInfo> GetProcs(std::string& error) {
  std::vector<ProcessInfo> processes;
  for (const ProcStat& stat : readAllProcStats(error)) {
    processes.push_back(
        {stat.name, static_cast<std::uint32_t>(stat.pid), static_cast<std::uint32_t>(stat.ppid)});
  }
  return processes;
}

}  // namespace kovane::platform
