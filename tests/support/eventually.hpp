#pragma once

#include <chrono>
#include <thread>

namespace kovane::testing {

// Whether `condition` holds within `limit`, asked every 10 ms and once more at
// the end: for what another process does in its own time. A limit is a bound
// on a wait, never a measurement.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

}  // namespace kovane::testing
