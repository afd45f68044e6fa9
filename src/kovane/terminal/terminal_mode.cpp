/*
 * Switches a terminal's mode and undoes it on destruction or when one of four signals arrives. The
 * outermost object fills a process-wide record that the signal handler works from; nested objects
 * leave it alone and restore just their own mode. The record has no lock, so objects must not be
 * created or destroyed on several threads at once.
 */
#include "kovane/terminal/terminal_mode.hpp"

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

void removeHandlers() {
  for (std::size_t index = 0; index < restoringSignals.size(); ++index) {
    if (saved.installed[index]) ::sigaction(restoringSignals[index], &saved.previous[index], nullptr);
    saved.installed[index] = false;
  }
}

}  // namespace

TerminalMode::TerminalMode(int fd, const termios& savedModes, const termios& changed, bool cursorHidden)
    : fd_(fd), saved_(savedModes), cursorHidden_(cursorHidden), outermost_(modeHeld == 0) {
  // The order matters: the record is complete before a handler can read it, and the handlers are
  // in place before the terminal changes.
  if (outermost_) {
    saved.fd = fd;
    saved.modes = savedModes;
    saved.cursorHidden = cursorHidden;
    modeHeld = 1;
    installHandlers();
  }
  ::tcsetattr(fd_, TCSANOW, &changed);
}

TerminalMode::~TerminalMode() {
  // A nested object must leave the handlers alone, because the outer mode still depends on them.
  if (outermost_) {
    removeHandlers();
    modeHeld = 0;
  }
  ::tcsetattr(fd_, TCSANOW, &saved_);
  if (cursorHidden_) {
    [[maybe_unused]] ssize_t written = ::write(STDOUT_FILENO, showCursor, sizeof showCursor - 1);
  }
}

}  // namespace kovane::terminal
