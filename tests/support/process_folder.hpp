#pragma once

#include <sys/types.h>

#include <filesystem>

namespace kovane::testing {

// Whether the process `pid` works in `folder`. Tests end what they started by
// this mark rather than by ID alone: an ID of a process that has ended may
// already name a process of another test.
bool WorksIn(pid_t pid, const std::filesystem::path& folder);

}  // namespace kovane::testing
