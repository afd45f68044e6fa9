#include "kovane/terminal/terminal_mode.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>

namespace kovane::terminal {
namespace {

// The position in this list also indexes the previous actions and the installed flags.
constexpr std::array<int, 4> restoringSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr char showCursor[] = "\x1b[?25h";

// What a signal handler needs, set before the handlers are installed and read
// only by them. Only the outermost mode is recorded: it is the one to go back to.
struct SavedTerminal {
  int fd = -1;
  termios modes{};
  bool cursorHidden = false;
  std::array<struct sigaction, restoringSignals.size()> previous{};
  std::array<bool, restoringSignals.size()> installed{};
};

SavedTerminal saved;
// Of a type that a signal handler may read and write.
volatile sig_atomic_t modeHeld = 0;

// Runs at an arbitrary point of the program, so it is limited to calls that POSIX allows in a
// handler.
extern "C" void restoreTerminalAndReraise(int signal) {
  if (modeHeld != 0) {
    ::tcsetattr(saved.fd, TCSANOW, &saved.modes);
    if (saved.cursorHidden) {
      // Minus 1 leaves out the terminating zero.
      [[maybe_unused]] ssize_t written = ::write(STDOUT_FILENO, showCursor, sizeof showCursor - 1);
    }
    modeHeld = 0;
  }
  for (std::size_t index = 0; index < restoringSignals.size(); ++index) {
    if (restoringSignals[index] == signal) ::sigaction(signal, &saved.previous[index], nullptr);
  }
  // Blocked until this handler returns, then delivered with the previous action.
  ::raise(signal);
}

void installHandlers() {
  for (std::size_t index = 0; index < restoringSignals.size(); ++index) {
    struct sigaction previous {};
    ::sigaction(restoringSignals[index], nullptr, &previous);
    // A signal ignored from the start, such as SIGHUP under nohup, gets no handler and so stays
    // ignored.
    saved.installed[index] = previous.sa_handler != SIG_IGN;
    if (!saved.installed[index]) continue;
    saved.previous[index] = previous;
    struct sigaction handler {};
    handler.sa_handler = restoreTerminalAndReraise;
    sigemptyset(&handler.sa_mask);
    // Blocks all four during the handler, so a second signal cannot interrupt the restoring.
    for (int other : restoringSignals) sigaddset(&handler.sa_mask, other);
    ::sigaction(restoringSignals[index], &handler, nullptr);
  }
}

// The signals unblocked in the calling thread. A parent may have left them
// blocked (a thread that blocks them starts the tool): the tool would then sit
// at its question for ever, deaf to every request to end.
sigset_t unblockRestoringSignals() {
  sigset_t restoring;
  sigemptyset(&restoring);
  for (int signal : restoringSignals) sigaddset(&restoring, signal);
  sigset_t previous;
  sigemptyset(&previous);
  ::pthread_sigmask(SIG_UNBLOCK, &restoring, &previous);
  return previous;
}

void removeHandlers() {
  for (std::size_t index = 0; index < restoringSignals.size(); ++index) {
    if (saved.installed[index]) ::sigaction(restoringSignals[index], &saved.previous[index], nullptr);
    saved.installed[index] = false;
  }
}

}  // namespace

TerminalMode::TerminalMode(int fd, const termios& savedModes, const termios& changed, bool cursorHidden)
    : fd_(fd), saved_(savedModes), cursorHidden_(cursorHidden), outermost_(modeHeld == 0) {
  if (outermost_) {
    saved.fd = fd;
    saved.modes = savedModes;
    saved.cursorHidden = cursorHidden;
    modeHeld = 1;
    installHandlers();
    // After the handlers: a request that was held back ends the tool now, with the mode still unchanged.
    previousMask_ = unblockRestoringSignals();
  }
  ::tcsetattr(fd_, TCSANOW, &changed);
}

TerminalMode::~TerminalMode() {
  // The mode goes back before the handlers do, so that a signal meanwhile finds
  // it restored or restores it itself.
  ::tcsetattr(fd_, TCSANOW, &saved_);
  if (cursorHidden_) {
    [[maybe_unused]] ssize_t written = ::write(STDOUT_FILENO, showCursor, sizeof showCursor - 1);
  }
  if (outermost_) {
    modeHeld = 0;
    removeHandlers();
    ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
  }
}

}  // namespace kovane::terminal
