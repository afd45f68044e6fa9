#include "support/pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "support/exec_arguments.hpp"

namespace kovane::testing {
namespace {

// Reads errno, so call it directly after the call that failed.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error("PtySession: " + what + " failed: " + std::to_string(errno));
}

// A descriptor that becomes readable when the child ends; -1 where the system
// has none, and the reader then looks every few milliseconds instead.
int openProcessHandle(pid_t pid) {
#ifdef SYS_pidfd_open
  // A kernel without this call also yields -1, so pump() falls back to its short timeout in that
  // case too.
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// Appends what `fd` has now; false at its end or on an error other than "no data yet".
bool readAvailable(int fd, std::string& into) {
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes means the end and gives false; EAGAIN means the descriptor is drained for now and
    // gives true. This needs a non-blocking descriptor, or the loop would hang in read().
    return n < 0 && errno == EAGAIN;
  }
}

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

PtySession::Environment PtySession::defaultEnvironment(const std::filesystem::path& home) {
  Environment environment{{"HOME", home.string()}, {"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}};
  if (const char* path = std::getenv("PATH")) environment["PATH"] = path;
  return environment;
}

PtySession::PtySession(const std::string& program, const std::vector<std::string>& args,
                       const Environment& environment, const std::filesystem::path& workingDir, int columns,
                       int rows, const std::vector<int>& blockedAtStart) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) fail("posix_openpt");
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) != 0) fail("ptsname_r");
  // Kept open here too, so that the terminal and its modes outlive the program.
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) fail("open " + std::string(name));
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(slave_, TIOCSWINSZ, &size);
  ::tcgetattr(slave_, &initialModes_);

  int errorPipe[2], wakePipe[2];
  if (::pipe2(errorPipe, O_CLOEXEC) != 0 || ::pipe2(wakePipe, O_CLOEXEC) != 0) fail("pipe2");
  errorRead_ = errorPipe[0];
  wakeRead_ = wakePipe[0];
  wakeWrite_ = wakePipe[1];

  ExecArguments arguments(program, args, environment);
  sigset_t startMask;
  sigemptyset(&startMask);
  for (int number : blockedAtStart) sigaddset(&startMask, number);
  std::string folder = workingDir.string();

  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    // A session of its own with the terminal as its controlling terminal, so
    // that the terminal's signals reach it; signals as a fresh login has them,
    // but for those the test has blocked.
    ::setsid();
    int terminal = ::open(name, O_RDWR);
    if (terminal < 0) ::_exit(125);
    ::ioctl(terminal, TIOCSCTTY, 0);
    ::dup2(terminal, STDIN_FILENO);
    ::dup2(terminal, STDOUT_FILENO);
    ::dup2(errorPipe[1], STDERR_FILENO);
    if (terminal > STDERR_FILENO) ::close(terminal);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU}) {
      ::sigaction(number, &standard, nullptr);
    }
    ::sigprocmask(SIG_SETMASK, &startMask, nullptr);
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
    ::execve(program.c_str(), arguments.argv(), arguments.envp());
    ::_exit(127);
  }
  ::close(errorPipe[1]);
  setNonBlocking(master_);
  setNonBlocking(errorRead_);
  reader_ = std::thread([this] { pump(); });
}

PtySession::~PtySession() {
  {
    std::unique_lock lock(mutex_);
    // The negative ID addresses the process group that setsid() created; the second kill reaches a
    // child that has not got as far as setsid() yet.
    if (!exited_) {
      ::kill(-pid_, SIGKILL);
      ::kill(pid_, SIGKILL);
    }
    changed_.wait_for(lock, defaultTimeout, [this] { return drained_; });
  }
  char stop = 0;
  // With a process handle, poll() has no timeout, so this byte is what ends pump(). The join must
  // come before the closes, as the thread still uses the descriptors.
  [[maybe_unused]] ssize_t written = ::write(wakeWrite_, &stop, 1);
  reader_.join();
  for (int fd : {master_, slave_, errorRead_, wakeRead_, wakeWrite_}) {
    if (fd >= 0) ::close(fd);
  }
}

void PtySession::pump() {
  int processHandle = openProcessHandle(pid_);
  bool errorOpen = true;
  for (;;) {
    pollfd fds[4] = {
        {wakeRead_, POLLIN, 0}, {master_, POLLIN, 0}, {errorRead_, POLLIN, 0}, {processHandle, POLLIN, 0}};
    bool running;
    {
      std::lock_guard lock(mutex_);
      running = !exited_;
    }
    // poll() skips negative descriptors. A pipe at its end and the handle of an ended process stay
    // ready for good, and would make this loop spin.
    if (!errorOpen) fds[2].fd = -1;
    if (!running) fds[3].fd = -1;
    int timeout = running && processHandle < 0 ? 5 : -1;
    if (::poll(fds, 4, timeout) < 0 && errno != EINTR) break;
    if (fds[0].revents != 0) break;

    std::string output, error;
    readAvailable(master_, output);
    if (errorOpen && !readAvailable(errorRead_, error)) errorOpen = false;
    int status = 0;
    // The child is reaped once only, after which its ID may be reused. The first read came before
    // this check, so output written in between is picked up by the second read below.
    bool ended = running && ::waitpid(pid_, &status, WNOHANG) == pid_;
    if (ended) {
      // All the program wrote is in the terminal and the pipe by now.
      readAvailable(master_, output);
      if (errorOpen) readAvailable(errorRead_, error);
    }
    std::lock_guard lock(mutex_);
    output_ += output;
    error_ += error;
    if (ended) {
      exited_ = true;
      // Set under the same lock that adds the last output, so whoever sees drained_ also sees the
      // complete text.
      drained_ = true;
      // A program ended by SIGTERM (15) gives 143.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    changed_.notify_all();
  }
  if (processHandle >= 0) ::close(processHandle);
}

void PtySession::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    // A full terminal buffer gives EAGAIN; the loop then waits up to 100 ms for room and tries
    // again until all bytes are written.
    if (n < 0 && errno != EAGAIN && errno != EINTR) fail("write to the terminal");
    pollfd writable{master_, POLLOUT, 0};
    ::poll(&writable, 1, 100);
  }
}

bool PtySession::waitIn(const std::string& stream, std::size_t& from, std::string_view text,
                        std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The search restarts at `from` after each wakeup, so text that arrives in pieces is still
    // found. A match of 4 characters at 10 moves `from` to 14; a failed wait leaves it unchanged.
    std::size_t found = stream.find(text, from);
    if (found != std::string::npos) {
      from = found + text.size();
      return true;
    }
    // Checked after the search, so text in the program's last output still counts.
    if (drained_) return false;
    if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
      found = stream.find(text, from);
      if (found == std::string::npos) return false;
      from = found + text.size();
      return true;
    }
  }
}

bool PtySession::waitFor(std::string_view text, std::chrono::milliseconds timeout) {
  return waitIn(output_, outputSearched_, text, timeout);
}

bool PtySession::waitForError(std::string_view text, std::chrono::milliseconds timeout) {
  return waitIn(error_, errorSearched_, text, timeout);
}

// Goes to the program alone, unlike the destructor's kill, which also covers its process group.
void PtySession::signal(int number) { ::kill(pid_, number); }

int PtySession::wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, timeout, [this] { return drained_; })) return -1;
  return status_;
}

std::string PtySession::output() const {
  std::lock_guard lock(mutex_);
  return output_;
}

std::string PtySession::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

termios PtySession::terminalModes() const {
  termios modes{};
  ::tcgetattr(slave_, &modes);
  return modes;
}

}  // namespace kovane::testing
