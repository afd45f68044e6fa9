/*
 * Counts the CPUs in this process's affinity mask, or falls back to the hardware count, where zero
 * means unknown.
 */
#include "kovane/platform/available_cores.hpp"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace kovane::platform {

unsigned availableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
  return std::max(1U, std::thread::hardware_concurrency());
}

}  // namespace kovane::platform
