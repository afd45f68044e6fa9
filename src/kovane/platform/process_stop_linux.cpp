// Ending a started process tree on Linux, and telling whether it still runs.
// Every process is signalled through a pidfd, opened while /proc still showed
// it with the start time it had when it was found, so that no signal reaches a
// process that has since been given a recycled ID. The end of each is awaited
// by polling those pidfds.
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <unordered_map>
#include <vector>

#include "kovane/platform/proc_stat_linux.hpp"
#include "kovane/platform/process_identity_linux.hpp"
#include "kovane/platform/system_process_runner.hpp"
#include "kovane/platform/unique_fd.hpp"

namespace kovane::platform {
namespace {

using Clock = std::chrono::steady_clock;

// How long processes ended by force may take to be gone before the stop gives up on them.
constexpr std::chrono::seconds forcedEndLimit{10};

// Debian's glibc 2.36 declares these two without C linkage for C++; the system calls are called directly.
int pidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }
int pidfdSendSignal(int pidfd, int signal) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

struct Tracked {
  pid_t pid = 0;
  std::uint64_t startTime = 0;
  UniqueFd pidfd;
  int lastSignal = 0;
};

bool hasEnded(const Tracked& process) {
  pollfd ready{process.pidfd.get(), POLLIN, 0};
  return ::poll(&ready, 1, 0) > 0;
}

// Sends the signal to each process, in order, that has not had it yet; one
// that has ended meanwhile is passed over without a word.
void Kill(std::vector<Tracked>& processes, int signal) {
  for (Tracked& process : processes) {
    if (process.lastSignal == signal) continue;
    pidfdSendSignal(process.pidfd.get(), signal);
    process.lastSignal = signal;
  }
}

class TreeStop {
 public:
  TreeStop(const ProcessIdentity& root, std::uint64_t rootStart, bool rootCounts)
      : root_(static_cast<pid_t>(root.pid)),
        rootStart_(rootStart),
        rootCounts_(rootCounts),
        withSession_(root.leadsGroup),
        self_(::getpid()) {}

  StopOutcome run(std::chrono::milliseconds grace) {
    collect();
    if (processes_.empty() && !rootCounts_) return StopOutcome::Stale;
    const Clock::time_point politeEnd = Clock::now() + grace;
    std::optional<Clock::time_point> forcedEnd;
    for (;;) {
      std::erase_if(processes_, hasEnded);
      // The list is read again only once every followed process has ended (or
      // when force takes over): a scan of /proc costs more than the rest.
      if (processes_.empty()) {
        collect();  // whatever was started meanwhile
        if (processes_.empty()) return StopOutcome::Stopped;
      }
      Clock::time_point now = Clock::now();
      if (!forcedEnd && now >= politeEnd) {
        forcedEnd = now + forcedEndLimit;
        collect();
      }
      if (forcedEnd && now >= *forcedEnd) return StopOutcome::Survived;
      Kill(processes_, forcedEnd ? SIGKILL : SIGTERM);
      waitForAnEnd(std::chrono::ceil<std::chrono::milliseconds>((forcedEnd ? *forcedEnd : politeEnd) - now));
    }
  }

 private:
  bool mayBeSignalled(pid_t pid) const { return pid > 1 && pid != self_; }

  // Adds every process of the start that is not yet followed: the root, the
  // descendants of the root and of every followed process, and the root's
  // session members when it leads one.
  void collect() {
    std::string error;
    std::vector<ProcStat> stats = readAllProcStats(error);
    if (!error.empty()) {
      // Without a process list only the root itself can be reached.
      stats.clear();
      if (auto stat = readProcStat(root_)) stats.push_back(*stat);
    }
    // A parent counts only while /proc shows it with the start time it was
    // followed with: once it has ended, its ID may belong to another process.
    std::unordered_map<pid_t, std::uint64_t> known;
    for (const Tracked& process : processes_) known.emplace(process.pid, process.startTime);
    if (rootCounts_) known.emplace(root_, rootStart_);
    std::unordered_map<pid_t, std::uint64_t> parents;
    std::vector<const ProcStat*> found;
    for (const ProcStat& stat : stats) {
      auto followed = known.find(stat.pid);
      if (followed == known.end() || followed->second != stat.startTime) continue;
      parents.emplace(stat.pid, stat.startTime);
      if (stat.pid == root_) found.push_back(&stat);
    }
    // Generation by generation, until a pass over the list finds no one new.
    for (bool grew = true; grew;) {
      grew = false;
      for (const ProcStat& stat : stats) {
        auto parent = parents.find(stat.ppid);
        // A child never started before its parent: a younger "parent" is a recycled ID.
        if (parent == parents.end() || stat.startTime < parent->second) continue;
        if (parents.emplace(stat.pid, stat.startTime).second) {
          found.push_back(&stat);
          grew = true;
        }
      }
    }
    // A session's ID stays taken while it has members; a new leader of that ID
    // means that the session has ended and the ID went to another process.
    bool sessionHandedOn = std::any_of(stats.begin(), stats.end(), [&](const ProcStat& stat) {
      return stat.pid == root_ && stat.startTime != rootStart_;
    });
    if (withSession_ && !sessionHandedOn) {
      for (const ProcStat& stat : stats) {
        if (stat.session == root_ && stat.startTime >= rootStart_) found.push_back(&stat);
      }
    }
    for (const ProcStat* stat : found) follow(*stat);
  }

  void follow(const ProcStat& stat) {
    // A process that has ended and waits for its parent to reap it is gone already.
    if (!mayBeSignalled(stat.pid) || stat.state == 'Z') return;
    if (std::any_of(processes_.begin(), processes_.end(),
                    [&](const Tracked& p) { return p.pid == stat.pid; })) {
      return;
    }
    UniqueFd pidfd(pidfdOpen(stat.pid));
    if (!pidfd) return;  // ended meanwhile
    // The pidfd holds whichever process had the ID when it was opened: it is
    // the one found only if /proc still shows that start time now.
    auto now = readProcStat(stat.pid);
    if (!now || now->startTime != stat.startTime) return;
    processes_.push_back({stat.pid, stat.startTime, std::move(pidfd), 0});
  }

  void waitForAnEnd(std::chrono::milliseconds timeout) {
    std::vector<pollfd> ready;
    for (const Tracked& process : processes_) ready.push_back({process.pidfd.get(), POLLIN, 0});
    int milliseconds = static_cast<int>(std::clamp<std::int64_t>(timeout.count(), 0, INT_MAX));
    ::poll(ready.data(), ready.size(), milliseconds);
  }

  pid_t root_;
  std::uint64_t rootStart_;
  bool rootCounts_;
  bool withSession_;
  pid_t self_;
  std::vector<Tracked> processes_;
};

}  // namespace

StopOutcome SystemProcessRunner::KillAll(const ProcessIdentity& root, std::chrono::milliseconds grace) {
  // Process ID 0 and negative ones name groups of processes to kill(2), 1 is
  // init: none of them, nor the tool itself, is ever a sandbox's root.
  if (root.pid <= 1 || root.pid > INT_MAX || root.pid == ::getpid()) return StopOutcome::Stale;
  std::optional<std::uint64_t> rootStart = startTimeOnThisBoot(root);
  if (!rootStart) return StopOutcome::Stale;
  auto now = readProcStat(static_cast<pid_t>(root.pid));
  if (now && now->startTime != *rootStart) return StopOutcome::Stale;  // the ID was handed to another process
  // A session outlives its leader: its members are found by the session's ID.
  if (!now && !root.leadsGroup) return StopOutcome::Stale;
  return TreeStop(root, *rootStart, now.has_value()).run(grace);
}

bool SystemProcessRunner::stillRuns(const ProcessIdentity& root) {
  if (root.pid <= 1 || root.pid > INT_MAX) return false;
  std::optional<std::uint64_t> rootStart = startTimeOnThisBoot(root);
  if (!rootStart) return false;
  const auto rootId = static_cast<pid_t>(root.pid);
  auto now = readProcStat(rootId);
  if (now && now->startTime != *rootStart) return false;  // the ID was handed to another process
  if (now && now->state != 'Z') return true;
  if (!root.leadsGroup) return false;
  // The leader has ended; its session lasts while a member runs, and its ID
  // is not handed on meanwhile.
  std::string error;
  std::vector<ProcStat> stats = readAllProcStats(error);
  return std::any_of(stats.begin(), stats.end(), [&](const ProcStat& stat) {
    return stat.session == rootId && stat.pid != rootId && stat.startTime >= *rootStart && stat.state != 'Z';
  });
}

std::optional<std::chrono::system_clock::time_point> SystemProcessRunner::startTime(
    const ProcessIdentity& identity) {
  std::optional<std::uint64_t> ticks = startTimeOnThisBoot(identity);
  std::optional<std::int64_t> boot = bootTime();
  if (!ticks || !boot) return std::nullopt;
  return startedAt(*boot, *ticks, ::sysconf(_SC_CLK_TCK));
}

}  // namespace kovane::platform
