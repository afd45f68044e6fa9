#pragma once

#include <signal.h>
#include <termios.h>

namespace kovane::terminal {

// Holds a terminal in a changed mode (raw keys, or no echo) and puts the saved
// mode back when it goes out of scope, however the scope is left: a return, an
// exception such as ProcessExit, or a SIGINT, SIGTERM, SIGHUP or SIGQUIT that arrives
// meanwhile. For such a signal the handler restores the saved mode (and shows
// the cursor again if it was hidden), puts back the handler that was in force
// before and raises the signal again, so the process ends as it would have.
// A signal that was ignored before stays ignored (nohup's SIGHUP); one that was
// blocked is unblocked in the calling thread while the mode is held, so that a
// question never outlasts a request to end.
class TerminalMode {
 public:
  // Saves the current mode of `fd` and then applies `changed`. `cursorHidden`:
  // the caller hides the cursor on standard output while the mode is held.
  TerminalMode(int fd, const termios& saved, const termios& changed, bool cursorHidden);
  ~TerminalMode();
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

 private:
  int fd_;
  termios saved_;
  bool cursorHidden_;
  bool outermost_;
  sigset_t previousMask_{};
};

}  // namespace kovane::terminal
