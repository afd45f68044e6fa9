#pragma once

#include <chrono>
#include <vector>

#include "kovane/commands/doctor/check.hpp"

namespace kovane::commands::doctor {

// The longest one check may take.
inline constexpr std::chrono::milliseconds checkLimit{2000};

// Runs every check on a thread of its own, all at once, and returns their
// results in the order given once all are in or `limit` has passed. A check
// still running then is reported failed; its thread is left to finish on its
// own (it owns what it uses), so that one stuck check never holds the others'.
std::vector<CheckResult> runInParallel(std::vector<Check> checks, std::chrono::milliseconds limit);

}  // namespace kovane::commands::doctor
