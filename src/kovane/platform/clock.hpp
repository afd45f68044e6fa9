/*
 * Puts reading the time and sleeping behind one interface that an implementation supplies.
 */
#pragma once

#include <chrono>

namespace kovane::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::system_clock::time_point now() const = 0;
  virtual void sleepFor(std::chrono::milliseconds duration) const = 0;
};

}  // namespace kovane::platform
