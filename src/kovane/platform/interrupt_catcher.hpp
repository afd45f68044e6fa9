#pragma once

#include <signal.h>

namespace kovane::platform {

// While it lives, Ctrl+C (SIGINT) does not end the tool: it is only noted, so
// that a loop that waits (for a server to answer, for a log to grow) stops at
// its next turn and says why. Destroying it puts the previous action back.
// One lives at a time.
class InterruptCatcher {
 public:
  InterruptCatcher();
  ~InterruptCatcher();
  InterruptCatcher(const InterruptCatcher&) = delete;
  InterruptCatcher& operator=(const InterruptCatcher&) = delete;

  // Whether an interrupt arrived since the catcher was made.
  bool caught() const;
  // How many arrived.
  int count() const;

 private:
  struct sigaction previous_ {};
};

}  // namespace kovane::platform
