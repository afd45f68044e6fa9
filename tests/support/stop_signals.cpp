/*
 * Blocks SIGINT and SIGTERM in the constructing thread and takes them with sigwait, so one that
 * arrives early stays pending until wait().
 */
#include "support/stop_signals.hpp"

#include <pthread.h>

#include <cstdio>

namespace kovane::testing {

StopSignals::StopSignals() {
  sigemptyset(&signals_);
  sigaddset(&signals_, SIGINT);
  sigaddset(&signals_, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
}

void StopSignals::wait() {
  std::printf("Press Ctrl+C to stop.\n");
  // Without the flush the message could stay in the buffer when stdout is not a terminal.
  std::fflush(stdout);
  int received = 0;
  sigwait(&signals_, &received);
}

}  // namespace kovane::testing
