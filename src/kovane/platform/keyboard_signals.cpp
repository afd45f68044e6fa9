/*
 * The constructor saves the old signal actions in the same calls that install SIG_IGN, so nested
 * objects must end in reverse order.
 */
#include "kovane/platform/keyboard_signals.hpp"

namespace kovane::platform {

KeyboardSignalsIgnored::KeyboardSignalsIgnored() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &interrupt_);
  ::sigaction(SIGQUIT, &ignore, &quit_);
}

KeyboardSignalsIgnored::~KeyboardSignalsIgnored() {
  ::sigaction(SIGINT, &interrupt_, nullptr);
  ::sigaction(SIGQUIT, &quit_, nullptr);
}

}  // namespace kovane::platform
