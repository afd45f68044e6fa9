#pragma once

#include <signal.h>

namespace kovane::testing {

// For the substitute servers started by hand: Ctrl+C and termination requests
// are blocked from construction on, so that the server threads started later
// never take them, and wait() returns when one arrives.
class StopSignals {
 public:
  StopSignals();
  // Says how to stop, then waits for Ctrl+C or a termination request.
  void wait();

 private:
  sigset_t signals_{};
};

}  // namespace kovane::testing
