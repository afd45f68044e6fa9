#pragma once

#include <signal.h>

namespace kovane::platform {

// While an interactive child owns the terminal (the project shell), Ctrl+C and
// Ctrl+\ are the child's: the tool ignores SIGINT and SIGQUIT, as system(3)
// does, so that an interrupt typed in the shell does not end the tool under it.
// Destroying the object puts the previous actions back.
class KeyboardSignalsIgnored {
 public:
  KeyboardSignalsIgnored();
  ~KeyboardSignalsIgnored();
  KeyboardSignalsIgnored(const KeyboardSignalsIgnored&) = delete;
  KeyboardSignalsIgnored& operator=(const KeyboardSignalsIgnored&) = delete;

 private:
  struct sigaction interrupt_ {};
  struct sigaction quit_ {};
};

}  // namespace kovane::platform
