#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "kovane/platform/process_runner.hpp"

namespace kovane::platform {

// A process's identity as Linux gives it: `started` is "<boot ID>/<start time
// in clock ticks after boot>", from /proc. nullopt when there is no such process.
std::optional<ProcessIdentity> identify(pid_t pid);

// The start time recorded in an identity made on this boot; nullopt when it
// was made on another boot or is no identity text at all.
std::optional<std::uint64_t> startTimeOnThisBoot(const ProcessIdentity& identity);

// The wall-clock time at which a process started: the boot's time plus its
// start time in clock ticks.
std::optional<std::chrono::system_clock::time_point> startedAt(std::int64_t bootSeconds, std::uint64_t ticks,
                                                               long ticksPerSecond);

}  // namespace kovane::platform
