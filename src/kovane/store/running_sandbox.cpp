/*
 * Keeps the record of the running sandbox in step with its processes, and stops them. The record
 * and the process identity are separate files linked by the process ID; readRecordedSandbox checks
 * them against the process runner and clears both when they are stale. A stop runs from
 * AskToStopSandbox through StopSandbox to stopDistro, and the record is cleared after stopDistro
 * has returned, so a stop that leaves processes behind keeps it.
 */
#include "kovane/store/running_sandbox.hpp"
#include "kovane/terminal/debug_trace.hpp"

#include <charconv>

#include <fmt/format.h>

#include "kovane/context/context.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/prompt/prompts.hpp"
#include "kovane/store/running_process.hpp"
#include "kovane/terminal/console.hpp"

namespace kovane::store {
namespace {

constexpr std::chrono::seconds defaultGracePeriod{20};
// A day: far beyond any server's shutdown, and far from overflowing a deadline.
constexpr std::int64_t longestGraceSeconds = 24 * 60 * 60;

}  // namespace

RecordedSandbox readRecordedSandbox(context::Context& context) {
  RecordedSandbox recorded;
  recorded.record = ReadSandboxesData(context);
  terminal::traceDecision(
      context.terminal, context.environment,
      fmt::format("record: {}: running '{}', process {}", (getSandboxesDir(context) / ".kovane").string(),
                  recorded.record.Running, recorded.record.PID));
  if (!recorded.running()) return recorded;
  recorded.identity = keptIdentity(context, recorded.record.PID);
  terminal::traceDecision(
      context.terminal, context.environment,
      recorded.identity
          ? fmt::format("record: process identity from {}: {}", getRunningProcessPath(context).string(),
                        recorded.identity->started)
          : fmt::format("record: no process identity kept in {}", getRunningProcessPath(context).string()));
  if (!recorded.identity || context.processes.stillRuns(*recorded.identity)) return recorded;
  // The name is copied before the record is reset, since the message and the caller still need it.
  // Resetting the record makes the returned value agree with the file just cleared.
  recorded.stoppedByItself = recorded.record.Running;
  clearRunningSandbox(context);
  recorded.record = {};
  context.err(fmt::format("Sandbox '{}' had stopped by itself: it is no longer recorded as running\n",
                          recorded.stoppedByItself));
  return recorded;
}

void writeRunningSandbox(context::Context& context, const std::string& name, std::int64_t pid) {
  ReadSandboxesData(context);
  writeSandboxesData(context, name, pid);
}

void clearRunningSandbox(context::Context& context) {
  writeRunningSandbox(context, "", 0);
  clearRunningProcess(context);
}

std::chrono::milliseconds stopGracePeriod(context::Context& context) {
  std::string text = context.environment.value("KOVANE_CLI_STOP_TIMEOUT");
  if (text.empty()) return defaultGracePeriod;
  std::int64_t seconds = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // from_chars stops at the first character that is no digit, so "5s" yields 5 with end at the
  // "s"; comparing end with the end of the text rejects it. A number too large for 64 bits arrives
  // as an error.
  if (error != std::errc() || end != text.data() + text.size() || seconds < 0 ||
      seconds > longestGraceSeconds) {
    terminal::Warn(context.terminal,
                   fmt::format("'{}' is not a number of seconds from 0 to {}, waiting {} seconds", text,
                               longestGraceSeconds, defaultGracePeriod.count()),
                   "Ignoring KOVANE_CLI_STOP_TIMEOUT:");
    return defaultGracePeriod;
  }
  return std::chrono::seconds(seconds);
}

void stopDistro(context::Context& context, std::int64_t pid) {
  platform::ProcessIdentity root = readRunningProcess(context, pid);
  // Survived is the one outcome treated as a failure. After any other the call returns, and
  // StopSandbox clears the record.
  if (context.processes.KillAll(root, stopGracePeriod(context)) == platform::StopOutcome::Survived) {
    terminal::Fatal("some of its processes did not end", fmt::format("Could not stop process {}", pid));
  }
}

void StopSandbox(context::Context& context, const std::string& name, std::int64_t pid) {
  stopDistro(context, pid);
  clearRunningSandbox(context);
  context.err(fmt::format("Sandbox '{}' stopped\n", name));
}

void AskToStopSandbox(context::Context& context, const std::string& name, std::int64_t pid) {
  if (!prompt::PromptBool(context.prompter,
                          fmt::format("Sandbox '{}' is running, do you want to stop it?", name), true)) {
    // Thrown before anything is stopped, so a "no" leaves the processes and the record as they
    // are.
    throw platform::ProcessExit(0);
  }
  StopSandbox(context, name, pid);
}

}  // namespace kovane::store
