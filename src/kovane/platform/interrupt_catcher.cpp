#include "kovane/platform/interrupt_catcher.hpp"

#include <atomic>

namespace kovane::platform {
namespace {

std::atomic<int> interrupted{0};

void noteInterrupt(int) { interrupted.fetch_add(1); }

}  // namespace

InterruptCatcher::InterruptCatcher() {
  interrupted.store(0);
  struct sigaction note {};
  note.sa_handler = noteInterrupt;
  sigemptyset(&note.sa_mask);
  // System calls go on after the handler: waits are short, and the loop looks at the flag.
  note.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &note, &previous_);
}

InterruptCatcher::~InterruptCatcher() { ::sigaction(SIGINT, &previous_, nullptr); }

bool InterruptCatcher::caught() const { return interrupted.load() > 0; }

int InterruptCatcher::count() const { return interrupted.load(); }

}  // namespace kovane::platform
