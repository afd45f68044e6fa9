/*
 * Declares the Clock that reads real time and really waits in sleepFor.
 */
#pragma once

#include "kovane/util/clock.hpp"

namespace kovane::util {

class SystemClock : public Clock {
 public:
  std::chrono::system_clock::time_point now() const override;
  void sleepFor(std::chrono::milliseconds duration) const override;
};

}  // namespace kovane::util
