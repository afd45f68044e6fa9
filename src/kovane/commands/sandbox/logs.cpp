/*
 * Builds the `logs` command, which prints a sandbox's console log and can follow it as it grows.
 * It chooses the sandbox, reads the last lines along with the position where reading ended, and
 * then either returns them as one JSON document or prints them as text. A follow continues from
 * that position and polls in short turns until Ctrl+C or the end of the server's processes.
 * Expected failures, such as an unknown name or a log that can not be read, end the command with
 * status 1.
 */
#include "kovane/commands/sandbox/logs.hpp"

#include <charconv>
#include <chrono>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "kovane/context/context.hpp"
#include "kovane/files/log_tail.hpp"
#include "kovane/json/record.hpp"
#include "kovane/platform/interrupt_catcher.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/prompt/prompts.hpp"
#include "kovane/store/console_log.hpp"
#include "kovane/store/running_process.hpp"
#include "kovane/store/store.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/terminal/output_mode.hpp"

namespace kovane::commands::sandbox {
namespace {

// How often a follow looks for Ctrl+C and for the end of the server's processes.
constexpr std::chrono::milliseconds followTurn{100};

// What programs get in place of the plain text.
struct LogReport {
  std::string name{};
  std::string file{};
  std::vector<std::string> lines{};
  KOVANE_FIELDS(LogReport, name, file, lines)
};

// Splits without keeping the newlines. "a\n\nb\n" gives "a", "" and "b": an empty line in the
// middle is kept, but the final newline adds no extra line. Empty text gives no lines.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    // Steps over the newline. After a last line without one, this goes past the size and ends the
    // loop.
    at = end + 1;
  }
  return lines;
}

// The named sandbox, else the recorded one, else the only one, else the one picked.
std::string chooseSandbox(context::Context& context, const std::string& name, const std::string& recorded) {
  if (!name.empty()) {
    // A name given by the user is not replaced by another sandbox when it does not exist, as that
    // would show the wrong log.
    if (!store::Exists(context, name))
      throw platform::ProcessExit(1, fmt::format("No sandbox is named '{}'\n", name));
    return name;
  }
  // The record may name a sandbox that is gone, so it is checked before use; otherwise the choice
  // falls through to the list.
  if (!recorded.empty() && store::Exists(context, recorded)) return recorded;
  std::vector<store::Sandbox> sandboxes = store::listSandboxes(context);
  if (sandboxes.empty()) throw platform::ProcessExit(1, "No sandboxes found.\n");
  // With one sandbox there is nothing to ask.
  if (sandboxes.size() == 1) return sandboxes.front().Name;
  std::vector<std::string> options;
  for (const store::Sandbox& sandbox : sandboxes) options.push_back(sandbox.Name);
  prompt::Selection selection =
      prompt::promptSelect(context.prompter, "Select sandbox whose log to show:", options, options.front(), 0,
                           "the first argument");
  if (!selection.ok()) terminal::Fatal(selection.error, "Select failed: ");
  return selection.choice;
}

}  // namespace

LogsOptions parseLogsOptions(const command::ParsedCommand& parsed) {
  LogsOptions options;
  options.name = parsed.arg(0);
  options.follow = parsed.boolean("follow");
  // Leaves options.lines unset when the flag is absent, which runLogs takes as the whole log. A
  // given 0 is a different case and asks for no lines.
  if (parsed.isSet("lines")) {
    std::string text = parsed.text("lines");
    std::size_t lines = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), lines);
    // from_chars stops at the first character it can not use, so "10x" succeeds with 10 and is
    // caught by the end test. "-5" and "+5" fail at once, since signs are not read for an unsigned
    // type, and a number too large for size_t is reported as an error.
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) {
      throw platform::ProcessExit(1, fmt::format("-n takes a whole number of lines, not '{}'\n", text));
    }
    options.lines = lines;
  }
  return options;
}

void runLogs(context::Context& context, const LogsOptions& options) {
  const bool forPrograms = terminal::jsonOutput(context.environment);
  // Refused before the log is looked up. A follow has no fixed end, so its lines could not be
  // closed into one document.
  if (forPrograms && options.follow) {
    throw platform::ProcessExit(
        1, "A followed log is no JSON document: leave out -f with KOVANE_CLI_OUTPUT=json\n");
  }
  store::SandboxesData recorded = store::ReadSandboxesData(context);
  const std::string name = chooseSandbox(context, options.name, recorded.Running);
  const std::filesystem::path log = store::getConsoleLogPath(context, name);
  std::string error;
  // Filled by lastLines and passed to the follower, so that the follow starts where this reading
  // stopped, without a gap or a repeat.
  std::uintmax_t end = 0;
  // Without a line count the largest size_t stands for no limit.
  std::string text =
      files::lastLines(log, options.lines.value_or(std::numeric_limits<std::size_t>::max()), error, &end);
  if (!error.empty()) {
    throw platform::ProcessExit(1, fmt::format("Sandbox '{}' has no console log yet: {}\n", name, error));
  }
  if (forPrograms) {
    terminal::printResult(context.terminal, context.environment,
                          LogReport{name, log.string(), splitLines(text)});
    return;
  }
  // The log goes to standard output unchanged, so it can be piped.
  context.out(text);
  if (!options.follow) return;

  // Following the running sandbox ends with its server's processes, if the start kept their identity.
  std::optional<platform::ProcessIdentity> start;
  // A PID of 0 means no process is recorded. In that case, for another sandbox, or without a kept
  // identity, start stays empty and the follow ends by Ctrl+C alone.
  if (name == recorded.Running && recorded.PID != 0) start = store::keptIdentity(context, recorded.PID);
  // Must exist before the loop, which asks it after each turn whether Ctrl+C was pressed and then
  // returns normally.
  platform::InterruptCatcher interrupts;
  std::unique_ptr<files::LogFollower> follower = files::LogFollower::open(log, end, error);
  if (!follower) throw platform::ProcessExit(1, fmt::format("Cannot follow the console log: {}\n", error));
  // Shows the lines printed so far before the first wait, which could otherwise hold them in the
  // buffer.
  context.terminal.flush();
  while (!interrupts.caught()) {
    // Asked before reading, not after. A server may write its last line and exit between the two
    // steps, and with the opposite order that line would be missed.
    bool ended = start && !context.processes.stillRuns(*start);
    // What came before the end is still shown.
    std::string added = follower->readAdded(ended ? std::chrono::milliseconds(0) : followTurn);
    if (!added.empty()) {
      context.out(added);
      // Flushed at once, so new lines appear as they arrive, even when the output is a pipe.
      context.terminal.flush();
    }
    // Acts on the answer taken before the read, so the last text has been printed by now.
    if (ended) return;
  }
}

command::Command logsCommand() {
  return {
      .name = "logs",
      .usage = "Print the sandbox's console log",
      .flags =
          {
              {.names = "follow, f",
               .usage = "Print what is added to the log, until Ctrl+C or the end of the server",
               .kind = command::Flag::Kind::Bool},
              {.names = "lines, n", .usage = "Print only the last LINES lines"},
          },
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runLogs(context, parseLogsOptions(parsed)); },
      .argsUsage = "[NAME]",
      .hidden = true,
      .argsHint = command::ValueHint::SandboxName,
      .description =
          "Prints what the server started detached wrote on its standard output and error "
          "(`~/.kovane/sandboxes/<name>/logs/console.log`), on standard output: the running sandbox's log, "
          "else the only sandbox's. With `-f` it follows the log until Ctrl+C, or until the server's "
          "processes end when it is the running sandbox's. For programs, the log is one document with "
          "`name`, `file` and `lines`; a followed log is refused.",
  };
}

}  // namespace kovane::commands::sandbox
