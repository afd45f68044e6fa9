#pragma once

// PtySession: runs a program on a pseudo-terminal, as a user at a terminal
// would, for end-to-end tests of prompts, selections and credential questions.
//
// The program's standard input and output are the terminal (so it sees a
// terminal, may switch it to raw mode and draws with cursor codes); standard
// error goes to a separate pipe, so that a test can tell the streams apart.
// The environment is private: only what the test passes in (add PATH, HOME and
// TERM yourself; see defaultEnvironment()).
//
//   PtySession session(program, {"select", "--message", "Pick"}, PtySession::defaultEnvironment(home));
//   ASSERT_TRUE(session.waitFor("Pick"));
//   session.send("\x1b[B");            // keys as the terminal sends them
//   session.send("\r");                // Enter
//   EXPECT_EQ(session.wait(), 0);      // exit status, 128 + signal, or -1 on timeout
//   EXPECT_EQ(session.error(), "answer: beta\n");
//   EXPECT_TRUE(session.terminalModes().c_lflag & ECHO);  // the mode was put back
//
// Output is read all the time by a thread of its own, so the program never
// blocks on a full terminal. waitFor() searches the output after the end of its
// previous match, so successive waits follow a program's successive screens.
// Mind that the terminal turns each "\n" the program writes into "\r\n".
// The terminal stays open after the program ends, so terminalModes() shows
// what the program left behind. Destroying a session kills a program still
// running (its whole process group).

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kovane::testing {

class PtySession {
 public:
  using Environment = std::map<std::string, std::string>;
  static constexpr std::chrono::milliseconds defaultTimeout{10000};

  // Starts `program` with `args` on a terminal of `columns` x `rows`, with the
  // signals of `blockedAtStart` blocked, as a parent that blocks them leaves it.
  PtySession(const std::string& program, const std::vector<std::string>& args, const Environment& environment,
             const std::filesystem::path& workingDir = {}, int columns = 80, int rows = 24,
             const std::vector<int>& blockedAtStart = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // PATH from this process, the given HOME, TERM=xterm-256color, LANG=C.UTF-8.
  static Environment defaultEnvironment(const std::filesystem::path& home);

  // Types `bytes` on the terminal.
  void send(std::string_view bytes);
  // Waits until the terminal output after the previous match contains `text`.
  bool waitFor(std::string_view text, std::chrono::milliseconds timeout = defaultTimeout);
  // The same for standard error, with a search position of its own.
  bool waitForError(std::string_view text, std::chrono::milliseconds timeout = defaultTimeout);
  // Sends a signal to the program.
  void signal(int number);
  // Waits for the program to end and for all of its output; its exit status,
  // 128 + the signal that ended it, or -1 when it is still running after `timeout`.
  int wait(std::chrono::milliseconds timeout = defaultTimeout);

  // Everything written so far to the terminal / to standard error.
  std::string output() const;
  std::string error() const;
  // The terminal's modes as they are now.
  termios terminalModes() const;
  // The modes the terminal had when the program started.
  const termios& initialModes() const { return initialModes_; }
  pid_t pid() const { return pid_; }

 private:
  bool waitIn(const std::string& stream, std::size_t& from, std::string_view text,
              std::chrono::milliseconds timeout);
  void pump();

  int master_ = -1;
  int slave_ = -1;
  int errorRead_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  pid_t pid_ = -1;
  termios initialModes_{};

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::string output_;
  std::string error_;
  std::size_t outputSearched_ = 0;
  std::size_t errorSearched_ = 0;
  bool exited_ = false;
  bool drained_ = false;
  int status_ = -1;
  std::thread reader_;
};

}  // namespace kovane::testing
