#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kovane::platform {

// What a child is started with.
struct StartOptions {
  std::filesystem::path program{};
  // Each passed to the program as one argument, after its own name.
  std::vector<std::string> arguments{};
  // Every variable as "NAME=value"; nullopt: the tool's own environment.
  std::optional<std::vector<std::string>> environment{};
  // Empty: the tool's own working folder.
  std::filesystem::path workingFolder{};
  // false (attached): the child shares the tool's standard streams, terminal and
  // foreground process group, so that Ctrl+C reaches it as well as the tool.
  // true (detached): the child leads a session of its own, without a terminal,
  // its standard input on the null device; it outlives the tool and the terminal.
  bool detach = false;
  // Attached, in a process group of its own: it shares the tool's streams,
  // but Ctrl+C at the terminal reaches the tool alone, which may pass it on
  // (ChildProcess::interrupt). It must not read the terminal.
  bool ownGroup = false;
  // Detached: the file that the child's standard output and error are appended
  // to, created readable and writable by the user alone when missing (servers
  // print secrets as they start). Empty: both on the null device.
  std::filesystem::path outputFile{};
  // A start script, run as a sandbox's server is started. On Windows it runs
  // through the command interpreter, with the arguments joined by blanks as they
  // stand, quotes they carry included; elsewhere the script is the program.
  bool asScript = false;
};

// Tells a process apart from a later one that was given the same process ID.
struct ProcessIdentity {
  std::int64_t pid = 0;
  // Opaque, made by the platform: when and on which boot the process started.
  std::string started{};
  // The process leads a group of its own (a session on Linux) whose every
  // member came from it; stopping it ends those members as well.
  bool leadsGroup = false;
};

// A started child. Destroying it releases the handle; it never ends the child.
class ChildProcess {
 public:
  virtual ~ChildProcess() = default;
  virtual ProcessIdentity identity() const = 0;
  std::int64_t pid() const { return identity().pid; }
  // Waits for the child to end: its exit status, or 128 + the signal that ended it.
  virtual int wait() = 0;
  // As wait(); the first interrupt (Ctrl+C) that arrives meanwhile calls
  // `onInterrupt` once instead of ending the tool. A later one is no longer
  // caught and ends the tool as usual.
  virtual int waitCatchingInterrupt(const std::function<void()>& onInterrupt) = 0;
  // As wait(), for at most `limit`: nullopt when the child still runs.
  virtual std::optional<int> waitFor(std::chrono::milliseconds limit) = 0;
  // Passes an interrupt on to the child (to its group when it has one of its own), as Ctrl+C would.
  virtual void interrupt() = 0;
};

// A child, or why none could be started (the system's reason, with the program's path).
struct StartResult {
  std::unique_ptr<ChildProcess> child{};
  std::string error{};

  bool ok() const { return child != nullptr; }
};

// How a stop ended.
enum class StopOutcome {
  Stopped,   // every process of the start has ended
  Stale,     // the identity names no process of ours any more (ended, or its ID reused): nothing signalled
  Survived,  // some process was still there after the forced end
};

// Starts child processes and ends process trees. Callers that run a child
// attached flush the terminal first, so that the child's output follows theirs:
//
//   context.terminal.flush();
//   platform::StartResult started = context.processes.Start({.program = gradlew, .arguments = {"build"}});
//   terminal::Fatal(started.error, fmt::format("Could not start process: {}", gradlew.string()));
//   int status = started.child->wait();
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;

  // Returns as soon as the child runs; a program that cannot be started (missing,
  // not executable, no working folder) gives the reason instead.
  virtual StartResult Start(const StartOptions& options) = 0;

  // This tool process, as a start records it when it waits for its child.
  virtual ProcessIdentity self() const = 0;

  // Ends the identified process and every process that it started: its
  // descendants and, when it leads a group, the group's members. Each is asked
  // to end (SIGTERM on Linux) first; whatever is left after `grace` is ended by
  // force. Returns when they are gone. Process IDs 0, 1, negative ones and the
  // tool's own are never signalled, nor any process when the identity no longer
  // matches the process that holds its ID.
  virtual StopOutcome KillAll(const ProcessIdentity& root, std::chrono::milliseconds grace) = 0;

  // Whether a process of the identified start still runs: the process itself
  // (one that has ended and waits to be reaped has ended) or, when it leads a
  // group, a member of the group. false as soon as the identity no longer
  // matches the process that holds its ID: what KillAll would find nothing of.
  virtual bool stillRuns(const ProcessIdentity& root) = 0;

  // When the identified process started; nullopt when its identity does not say.
  virtual std::optional<std::chrono::system_clock::time_point> startTime(const ProcessIdentity& identity) = 0;
};

}  // namespace kovane::platform
