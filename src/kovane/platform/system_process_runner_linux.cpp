// Starting children on Linux. posix_spawn does the fork and exec: glibc's
// implementation reports a failed exec (or a failed file action) as its own
// result, through the close-on-exec channel it keeps with the child, and
// spawns with vfork semantics, which is fast and safe in a process with threads.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "kovane/platform/os_error.hpp"
#include "kovane/platform/proc_stat_linux.hpp"
#include "kovane/platform/process_identity_linux.hpp"
#include "kovane/platform/system_process_runner.hpp"
#include "kovane/platform/unique_fd.hpp"

extern char** environ;

namespace kovane::platform {
namespace {

int statusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return 1;
}

// Blocks signals in the calling thread and restores the mask it had.
class BlockedSignals {
 public:
  explicit BlockedSignals(const sigset_t& signals) { ::pthread_sigmask(SIG_BLOCK, &signals, &previous_); }
  ~BlockedSignals() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;

 private:
  sigset_t previous_{};
};

class LinuxChild : public ChildProcess {
 public:
  LinuxChild(ProcessIdentity identity, bool ownGroup) : identity_(std::move(identity)), ownGroup_(ownGroup) {}

  std::optional<int> waitFor(std::chrono::milliseconds limit) override {
    if (status_) return status_;
    // A pidfd becomes readable when the child ends, without reaping it.
    if (!pidfd_) pidfd_ = UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid(), 0)));
    if (pidfd_) {
      pollfd ready{pidfd_.get(), POLLIN, 0};
      int milliseconds = static_cast<int>(std::clamp<std::int64_t>(limit.count(), 0, INT_MAX));
      // Not yet ended, or a signal cut the wait short: the caller looks again.
      if (::poll(&ready, 1, milliseconds) <= 0) return std::nullopt;
    }
    int waitStatus = 0;
    pid_t ended = ::waitpid(pid(), &waitStatus, pidfd_ ? 0 : WNOHANG);
    if (ended == 0) return std::nullopt;
    if (ended < 0) return status_ = 1;
    return status_ = statusOf(waitStatus);
  }

  void interrupt() override {
    if (status_) return;
    ::kill(ownGroup_ ? -static_cast<pid_t>(pid()) : static_cast<pid_t>(pid()), SIGINT);
  }

  ProcessIdentity identity() const override { return identity_; }

  int wait() override {
    if (status_) return *status_;
    int waitStatus = 0;
    while (::waitpid(pid(), &waitStatus, 0) < 0) {
      if (errno != EINTR) return *(status_ = 1);
    }
    return *(status_ = statusOf(waitStatus));
  }

  int waitCatchingInterrupt(const std::function<void()>& onInterrupt) override {
    if (status_) return *status_;
    // Both signals are read from a signal descriptor in this thread: the child's
    // end arrives as SIGCHLD, the interrupt as SIGINT, and neither runs a handler.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGCHLD);
    sigaddset(&signals, SIGINT);
    BlockedSignals blocked(signals);
    UniqueFd signalFd(::signalfd(-1, &signals, SFD_CLOEXEC));
    if (!signalFd) return wait();
    bool listening = true;
    for (;;) {
      int waitStatus = 0;
      pid_t ended = ::waitpid(pid(), &waitStatus, WNOHANG);
      if (ended == pid()) return *(status_ = statusOf(waitStatus));
      if (ended < 0 && errno != EINTR) return *(status_ = 1);
      pollfd ready{signalFd.get(), POLLIN, 0};
      if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return wait();
      signalfd_siginfo info{};
      if (::read(signalFd.get(), &info, sizeof info) != sizeof info) continue;
      if (info.ssi_signo != SIGINT || !listening) continue;
      onInterrupt();
      // Stop listening: a further interrupt ends the tool, as an uncaught one does.
      listening = false;
      sigset_t interrupt;
      sigemptyset(&interrupt);
      sigaddset(&interrupt, SIGINT);
      ::pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
    }
  }

 private:
  ProcessIdentity identity_;
  bool ownGroup_;
  UniqueFd pidfd_;
  std::optional<int> status_;
};

// posix_spawn's attributes and file actions, destroyed with the object.
class SpawnSettings {
 public:
  SpawnSettings() {
    ::posix_spawnattr_init(&attributes);
    ::posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSettings() {
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  posix_spawnattr_t attributes{};
  posix_spawn_file_actions_t actions{};
};

}  // namespace

StartResult SystemProcessRunner::Start(const StartOptions& options) {
  const std::string program = options.program.string();
  if (!options.workingFolder.empty()) {
    struct stat status {};
    if (::stat(options.workingFolder.c_str(), &status) != 0) {
      return {nullptr, osError("chdir", options.workingFolder, errno)};
    }
    if (!S_ISDIR(status.st_mode)) return {nullptr, osError("chdir", options.workingFolder, ENOTDIR)};
  }

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  if (options.environment) {
    for (const std::string& entry : *options.environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
  }

  // Opened here, so that a log that cannot be opened is told apart from a program that cannot start.
  UniqueFd output;
  if (options.detach && !options.outputFile.empty()) {
    output = UniqueFd(::open(options.outputFile.c_str(),
                             O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!output) return {nullptr, osError("open", options.outputFile, errno)};
  }

  SpawnSettings settings;
  // The child starts with no signal blocked and every signal at its default,
  // whatever the tool itself blocks or ignores.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  ::posix_spawnattr_setsigmask(&settings.attributes, &none);
  ::posix_spawnattr_setsigdefault(&settings.attributes, &all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (options.ownGroup && !options.detach) {
    flags |= POSIX_SPAWN_SETPGROUP;
    ::posix_spawnattr_setpgroup(&settings.attributes, 0);
  }
  if (options.detach) {
    flags |= POSIX_SPAWN_SETSID;
    ::posix_spawn_file_actions_addopen(&settings.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output) {
      ::posix_spawn_file_actions_adddup2(&settings.actions, output.get(), STDOUT_FILENO);
      ::posix_spawn_file_actions_adddup2(&settings.actions, output.get(), STDERR_FILENO);
    } else {
      ::posix_spawn_file_actions_addopen(&settings.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
      ::posix_spawn_file_actions_addopen(&settings.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
  } else {
    // Processes that the child orphans while the tool waits become the tool's,
    // so that a stop from another terminal still finds them below the tool.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  }
  ::posix_spawnattr_setflags(&settings.attributes, flags);
  // Nothing of the tool's but the three streams reaches the child.
  ::posix_spawn_file_actions_addclosefrom_np(&settings.actions, STDERR_FILENO + 1);
  if (!options.workingFolder.empty()) {
    ::posix_spawn_file_actions_addchdir_np(&settings.actions, options.workingFolder.c_str());
  }

  pid_t pid = 0;
  int error = ::posix_spawn(&pid, program.c_str(), &settings.actions, &settings.attributes, argv.data(),
                            options.environment ? envp.data() : environ);
  if (error != 0) return {nullptr, osError("fork/exec", options.program, error)};
  // The child is ours and not yet waited for, so its ID cannot pass to another process meanwhile.
  ProcessIdentity identity = identify(pid).value_or(ProcessIdentity{pid, {}, false});
  identity.leadsGroup = options.detach;
  return {std::make_unique<LinuxChild>(std::move(identity), options.ownGroup && !options.detach), {}};
}

ProcessIdentity SystemProcessRunner::self() const {
  pid_t self = ::getpid();
  return identify(self).value_or(ProcessIdentity{self, {}, false});
}

}  // namespace kovane::platform
