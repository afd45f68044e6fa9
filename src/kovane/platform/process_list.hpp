#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kovane::platform {

// One entry of the machine's process list.
struct ProcessInfo {
  std::string Name{};  // the file name of the process's executable
  std::uint32_t Pid = 0;
  std::uint32_t PPid = 0;  // the process that created it
};

// All processes of the machine; `error` tells why when the list cannot be read.
std::vector<ProcessInfo> GetProcs(std::string& error);

// `pid` first, then its descendants in `processes`, generation by generation,
// each ID once (also when two processes name each other as parent).
std::vector<std::uint32_t> Getppids(std::uint32_t pid, const std::vector<ProcessInfo>& processes);
// The same over the machine's process list; `pid` alone when it cannot be read.
std::vector<std::uint32_t> Getppids(std::uint32_t pid);

}  // namespace kovane::platform
