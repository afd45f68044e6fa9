#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the Linux /proc file system tells about a process. /proc is read by
// hand: no well-kept Debian library offers these few fields without much more.
namespace kovane::platform {

struct ProcStat {
  pid_t pid = 0;
  char state = '?';  // 'R', 'S', ... 'Z' for a process that has ended and waits to be reaped
  pid_t ppid = 0;
  pid_t session = 0;
  // Clock ticks after boot: with the boot ID, what tells this process apart
  // from a later one given the same ID.
  std::uint64_t startTime = 0;
  std::string name{};  // the command name, as the kernel keeps it (at most 15 bytes)
};

// One process's entry; nullopt when there is no such process (or it is unreadable).
std::optional<ProcStat> readProcStat(pid_t pid);
// The entry of /proc/<pid>/stat as text: "pid (name) state ppid ...".
std::optional<ProcStat> parseProcStat(const std::string& text);
// Every process visible in /proc; `error` tells why when /proc cannot be listed.
std::vector<ProcStat> readAllProcStats(std::string& error);
// This boot's random ID, empty when unreadable.
std::string bootId();
// When this boot began, in seconds since the epoch (`btime` of /proc/stat); nullopt when unreadable.
std::optional<std::int64_t> bootTime();

}  // namespace kovane::platform
