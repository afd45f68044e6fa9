#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "kovane/context/context_fwd.hpp"
#include "kovane/platform/process_runner.hpp"
#include "kovane/store/store.hpp"

// The running sandbox: recording it, and stopping its server. Only one sandbox
// is recorded as running at a time, in the running-sandbox record; what a stop
// needs to recognise the started processes is kept beside it (running_process.hpp).
namespace kovane::store {

// The running-sandbox record as a decision reads it.
struct RecordedSandbox {
  // As read; cleared when it was stale.
  SandboxesData record{};
  // What tells the recorded process apart, when the start kept it.
  std::optional<platform::ProcessIdentity> identity{};
  // The sandbox whose record named a start none of whose processes still runs.
  std::string stoppedByItself{};

  // A sandbox is recorded as running: a name and a process ID.
  bool running() const { return !record.Running.empty() && record.PID != 0; }
};

// Reads the record for a decision. A record whose kept identity names a start
// that no longer runs (its process ended, or its ID went to another process)
// is stale: it is cleared, and one line on standard error says which sandbox
// had stopped by itself. A record without a kept identity is left as it is.
RecordedSandbox readRecordedSandbox(context::Context& context);

// Rewrites the running-sandbox record with the name and process ID (the record
// is read first, so that one that cannot be read ends the process before
// anything is written). An empty name and 0 clear it.
void writeRunningSandbox(context::Context& context, const std::string& name, std::int64_t pid);

// Clears the running-sandbox record and the identity of its process beside it,
// together: an identity left alone would name a process that has ended.
void clearRunningSandbox(context::Context& context);

// Ends every process of the recorded start, clears the record and says so.
// Nothing is signalled when the record no longer names a process of that start.
void StopSandbox(context::Context& context, const std::string& name, std::int64_t pid);

// Ends the process tree of the recorded start (see ProcessRunner::KillAll).
void stopDistro(context::Context& context, std::int64_t pid);

// Asks whether to stop the recorded sandbox: yes stops it and returns, no ends
// the process with status 0.
void AskToStopSandbox(context::Context& context, const std::string& name, std::int64_t pid);

// How long a stop waits for the processes to end by themselves before ending
// them by force: KOVANE_CLI_STOP_TIMEOUT seconds, else 20 seconds.
std::chrono::milliseconds stopGracePeriod(context::Context& context);

}  // namespace kovane::store
