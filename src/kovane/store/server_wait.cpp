/*
 * Decides how long a start waits for its server, then asks the server again and again until it
 * answers or the wait is over. A detached start blocks in waitUntilServing, where each turn looks
 * for an answer, the end of the processes, an interrupt and the limit, in that order; an answer
 * returns and the others throw ProcessExit. An attached start has ServingWatch ask from a second
 * thread, which prints the answer line or ends silently. Both count time from the launch that the
 * caller passes in, not from the first probe.
 */
#include "kovane/store/server_wait.hpp"

#include <signal.h>

#include <algorithm>
#include <charconv>
#include <cstdint>

#include <fmt/format.h>

#include "kovane/context/context.hpp"
#include "kovane/files/log_tail.hpp"
#include "kovane/json/record.hpp"
#include "kovane/platform/interrupt_catcher.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/remote/duration.hpp"
#include "kovane/remote/server_probe.hpp"
#include "kovane/store/console_log.hpp"
#include "kovane/store/running_sandbox.hpp"
#include "kovane/terminal/output_mode.hpp"
#include "kovane/terminal/spinner.hpp"

namespace kovane::store {
namespace {

using Milliseconds = std::chrono::milliseconds;

// The result for programs.
struct ServingSandbox {
  std::string name{};
  std::int64_t answeredAfterMs = 0;
  KOVANE_FIELDS(ServingSandbox, name, answeredAfterMs)
};

Milliseconds since(const context::Context& context, std::chrono::system_clock::time_point began) {
  return std::chrono::duration_cast<Milliseconds>(context.clock.now() - began);
}

// The limit counts as passed once it is reached exactly; without a limit this is false however
// long the wait.
bool pastLimit(const StartWait& wait, Milliseconds waited) { return wait.limit && waited >= *wait.limit; }

std::string howToStop() { return "its server still runs: `kovane sandbox stop` stops it"; }

// Each branch returns text that ends in a newline, which is why one is added when the log's last
// line lacks it.
std::string endedText(context::Context& context, const std::string& name) {
  std::string text = fmt::format("Sandbox '{}' ended before its server answered", name);
  std::filesystem::path log = getConsoleLogPath(context, name);
  std::string error;
  std::string lines = files::lastLines(log, consoleExcerptLines, error);
  if (!error.empty()) return text + "; its console log cannot be read: " + error + "\n";
  if (lines.empty()) return text + "; its console log is empty: " + log.string() + "\n";
  if (lines.back() != '\n') lines += '\n';
  return text + ". The end of its console log, " + log.string() + ":\n" + lines;
}

}  // namespace

// The variable overrides the flag in both directions: "7" makes a start wait that was not asked
// to, and shortens the 120 seconds of one that was.
std::optional<StartWait> startWaitFor(const context::Context& context, bool asked) {
  static constexpr std::string_view variable = "KOVANE_CLI_START_WAIT";
  std::string text = context.environment.value(variable);
  if (text.empty()) return asked ? std::optional<StartWait>(StartWait{}) : std::nullopt;
  std::uint32_t seconds = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // from_chars accepts no sign or leading space for an unsigned number and reports one over 32
  // bits as an error. The comparison of `end` refuses what follows the digits, as in "5s" or
  // "1.5".
  if (error != std::errc{} || end != text.data() + text.size()) {
    throw platform::ProcessExit(
        1, std::string(variable) + " must be a whole number of seconds (0: no limit), not '" + text + "'\n");
  }
  // The empty limit must be spelled out, since a plain StartWait{} would mean 120 seconds.
  if (seconds == 0) return StartWait{std::nullopt};
  return StartWait{std::chrono::seconds(seconds)};
}

command::Setting startWaitSetting() {
  return {.name = "KOVANE_CLI_START_WAIT",
          .usage =
              "Seconds that a start (`sandbox start`, the start that `project deploy` offers) waits for "
              "the server to answer, `0` for no limit; any other value ends the command with status 1 "
              "before anything starts.",
          .whenUnset = "no wait; 120 seconds with `sandbox start --wait`"};
}

// Cuts off and does not round: 2013 ms gives 2 and 13 / 10 = 1, padded to "2.01s".
std::string formatAnswerTime(Milliseconds took) {
  return fmt::format("{}.{:02}s", took.count() / 1000, (took.count() % 1000) / 10);
}

void waitUntilServing(context::Context& context, const std::string& name,
                      const platform::ProcessIdentity& start, const StartWait& wait,
                      std::chrono::system_clock::time_point launched) {
  // The server's time runs from its launch: writing the records after it may
  // take a while when the disk is busy.
  const auto began = launched;
  platform::InterruptCatcher interrupts;
  const bool forPrograms = terminal::jsonOutput(context.environment);
  terminal::Spinner spinner(context.terminal);
  if (!forPrograms) {
    spinner.setPrefix(fmt::format("Waiting for sandbox '{}' to answer", name));
    // Back to the line's start, for the line that says how the wait ended.
    spinner.setFinalText("\r");
    spinner.start();
  }
  for (;;) {
    // The turn's start is kept so that the sleep below can subtract the probe's time: after a
    // probe of 20 ms it sleeps 30 ms, after one of 50 ms or more not at all. The upper bound of
    // the clamp matters if the system clock is set back, which would otherwise lengthen the sleep.
    const auto turn = context.clock.now();
    // Asked first in the turn, so an answer counts even if the limit has been reached or Ctrl+C
    // was pressed meanwhile.
    if (remote::probeServer(context, remote::informationUrl).serves()) {
      Milliseconds took = since(context, began);
      spinner.stop();
      terminal::progressLine(context.terminal, context.environment,
                             fmt::format("Sandbox '{}' answered after {}\n", name, formatAnswerTime(took)));
      if (forPrograms)
        terminal::printResult(context.terminal, context.environment, ServingSandbox{name, took.count()});
      // Whoever waits for this line sees it now, not once the process has ended.
      context.terminal.flush();
      return;
    }
    if (!context.processes.stillRuns(start)) {
      spinner.stop();
      std::string text = endedText(context, name);
      // Cleared before the throw, as no process of the start is left for the record to name. The
      // two exits below keep the record, because there the server runs on.
      clearRunningSandbox(context);
      throw platform::ProcessExit(1, text);
    }
    if (interrupts.caught()) {
      spinner.stop();
      // 130 is the shell convention for an end by Ctrl+C: 128 plus SIGINT's number, 2.
      throw platform::ProcessExit(130,
                                  fmt::format("\nStopped waiting for sandbox '{}'; {}\n", name, howToStop()));
    }
    if (pastLimit(wait, since(context, began))) {
      spinner.stop();
      throw platform::ProcessExit(1, fmt::format("Sandbox '{}' did not answer within {}; {}\n", name,
                                                 remote::formatDuration(*wait.limit), howToStop()));
    }
    // One probe every interval, however long the probe took.
    context.clock.sleepFor(
        std::clamp(serverPollInterval - since(context, turn), Milliseconds(0), serverPollInterval));
  }
}

ServingWatch::ServingWatch(context::Context& context, std::string name, const StartWait& wait,
                           std::chrono::system_clock::time_point launched)
    : context_(context), name_(std::move(name)), wait_(wait), launched_(launched) {
  // The thread takes no signal: the interrupt and the child's end are the waiting thread's.
  sigset_t all, previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &previous);
  // A new thread inherits its creator's signal mask, so blocking around the creation leaves no
  // moment in which the thread could take a signal. It starts in the body, after the members that
  // run() reads have been set.
  thread_ = std::thread(&ServingWatch::run, this);
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

ServingWatch::~ServingWatch() { stop(); }

// Returns only when the thread has ended, which can take the rest of a probe and of one sleep. A
// second call, such as the destructor's after an explicit stop, finds nothing to join. Without the
// join, destroying a running std::thread would terminate the program.
void ServingWatch::stop() {
  stopped_.store(true);
  if (thread_.joinable()) thread_.join();
}

// Does not look at the processes itself, so without a limit it runs until an answer or stop(). An
// answer to a probe already under way when stop() is called is still printed.
void ServingWatch::run() {
  const auto began = launched_;
  while (!stopped_.load() && !pastLimit(wait_, since(context_, began))) {
    if (remote::probeServer(context_, remote::informationUrl).serves()) {
      terminal::progressLine(
          context_.terminal, context_.environment,
          fmt::format("Sandbox '{}' answered after {}\n", name_, formatAnswerTime(since(context_, began))));
      context_.terminal.flush();
      return;
    }
    // Sleeps the full interval after the probe, so a turn here lasts 50 ms plus the probe's time.
    context_.clock.sleepFor(serverPollInterval);
  }
}

}  // namespace kovane::store
