/*
 * Forwards to the standard library; the time is wall-clock time and can jump when the system clock
 * is set.
 */
#include "kovane/platform/system_clock.hpp"

#include <thread>

namespace kovane::platform {

std::chrono::system_clock::time_point SystemClock::now() const { return std::chrono::system_clock::now(); }

void SystemClock::sleepFor(std::chrono::milliseconds duration) const {
  std::this_thread::sleep_for(duration);
}

}  // namespace kovane::platform
