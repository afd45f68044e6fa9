/*
 * Implements the `Clock` interface with the system's real time and real sleeping.
 */
#pragma once

#include "kovane/platform/clock.hpp"

namespace kovane::platform {

class SystemClock : public Clock {
 public:
  std::chrono::system_clock::time_point now() const override;
  void sleepFor(std::chrono::milliseconds duration) const override;
};

}  // namespace kovane::platform
