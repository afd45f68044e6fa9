#include "kovane/terminal/terminal_mode.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

#include <thread>

namespace kovane::terminal {
namespace {

// A pseudo-terminal's two ends, closed at the end of the test.
struct Pty {
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) {
      slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    }
  }
  ~Pty() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }
  int master = -1;
  int slave = -1;
};

bool blocked(int signal) {
  sigset_t mask;
  ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

void (*handlerOf(int signal))(int) {
  struct sigaction action {};
  ::sigaction(signal, nullptr, &action);
  return action.sa_handler;
}

// A mode held in a thread that a parent left with the requests to end blocked,
// and one of them ignored: while held, the blocked ones are unblocked and
// handled, the ignored one stays ignored; afterwards all is as it was.
TEST(TerminalMode, HeldItUnblocksTheRequestsToEndAndPutsMaskHandlersAndModesBack) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  termios saved{};
  ASSERT_EQ(::tcgetattr(pty.slave, &saved), 0);
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previousHup {};
  ::sigaction(SIGHUP, &ignore, &previousHup);
  std::thread held([&] {
    sigset_t requests;
    sigemptyset(&requests);
    for (int signal : {SIGQUIT, SIGTERM, SIGINT}) sigaddset(&requests, signal);
    ::pthread_sigmask(SIG_BLOCK, &requests, nullptr);
    {
      TerminalMode mode(pty.slave, saved, quiet, false);
      termios now{};
      ::tcgetattr(pty.slave, &now);
      EXPECT_FALSE(now.c_lflag & ECHO);
      for (int signal : {SIGQUIT, SIGTERM, SIGINT}) {
        EXPECT_FALSE(blocked(signal)) << signal;
        EXPECT_NE(handlerOf(signal), SIG_DFL) << signal;
      }
      EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
    }
    termios now{};
    ::tcgetattr(pty.slave, &now);
    EXPECT_EQ(now.c_lflag, saved.c_lflag);
    for (int signal : {SIGQUIT, SIGTERM, SIGINT}) {
      EXPECT_TRUE(blocked(signal)) << signal;
      EXPECT_EQ(handlerOf(signal), SIG_DFL) << signal;
    }
  });
  held.join();
  EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
  ::sigaction(SIGHUP, &previousHup, nullptr);
}

}  // namespace
}  // namespace kovane::terminal
