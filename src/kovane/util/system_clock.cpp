/*
 * Takes the time from the system's wall clock and blocks only the calling thread when sleeping.
 */
#include "kovane/util/system_clock.hpp"

#include <thread>

namespace kovane::util {

std::chrono::system_clock::time_point SystemClock::now() const { return std::chrono::system_clock::now(); }

void SystemClock::sleepFor(std::chrono::milliseconds duration) const {
  std::this_thread::sleep_for(duration);
}

}  // namespace kovane::util
