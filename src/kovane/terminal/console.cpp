/*
 * Asks questions on the terminal until an answer is accepted, and turns error text into a warning
 * or the end of the process. An empty string means success throughout: an empty result from assess
 * accepts the answer, and an empty err makes Warn and Fatal do nothing. The process is ended by
 * throwing platform::ProcessExit with the status and the final text.
 */
#include "kovane/terminal/console.hpp"

#include "kovane/platform/process_exit.hpp"
#include "kovane/terminal/no_input.hpp"

namespace kovane::terminal {
namespace {

// Adds a space of its own, so "Could not open file: " and "x" give two spaces before the x.
std::string errorLine(std::string_view err, std::string_view message) {
  std::string line;
  line.append(message).append(" ").append(err).append("\n");
  return line;
}

std::string promptLoop(Terminal& terminal, const platform::Environment& environment, std::string value,
                       const Assess& assess, bool secret, std::string_view answeredBy) {
  std::string current = std::move(value);
  std::uint8_t attempt = 0;
  // The given value is judged first as attempt 0; if accepted, it is returned without touching the
  // terminal.
  std::string message = assess(current, attempt);
  if (!message.empty()) refuseQuestionWithoutInput(environment, message, answeredBy);
  // Held outside the loop so that echo stays off across repeated attempts, until the function is
  // left by return or throw.
  std::unique_ptr<RawMode> quiet;
  if (secret && !message.empty()) quiet = terminal.enterNoEchoMode();
  while (!message.empty()) {
    terminal.write(Stream::Err, message);
    auto line = secret ? terminal.readSecretLine() : terminal.readLine();
    // The leading line end finishes the prompt's line, which has none of its own.
    if (!line) throw platform::ProcessExit(1, "\nNo more input: the question was left unanswered.\n");
    // Checked before assess sees the answer, so an overlong line ends the process instead of
    // prompting again.
    if (line->size() > maxLineLength) throw platform::ProcessExit(1, "\nThe answer is longer than 64 KiB.\n");
    current = std::move(*line);
    if (attempt < UINT8_MAX) ++attempt;  // stays at its top rather than wrap to the first request
    message = assess(current, attempt);
  }
  return current;
}

}  // namespace

std::string PromptUntilTrue(Terminal& terminal, const platform::Environment& environment, std::string value,
                            const Assess& assess, std::string_view answeredBy) {
  return promptLoop(terminal, environment, std::move(value), assess, false, answeredBy);
}

std::string promptUntilTrueSecret(Terminal& terminal, const platform::Environment& environment,
                                  std::string value, const Assess& assess, std::string_view answeredBy) {
  return promptLoop(terminal, environment, std::move(value), assess, true, answeredBy);
}

void checkError(Terminal& terminal, std::string_view err, std::string_view message, bool exitAfter) {
  if (exitAfter) {
    Fatal(err, message);
  } else {
    Warn(terminal, err, message);
  }
}

void Warn(Terminal& terminal, std::string_view err, std::string_view message) {
  if (!err.empty()) terminal.write(Stream::Err, errorLine(err, message));
}

// Returns normally on an empty err, so callers can pass a result unchecked and rely on success
// afterwards.
void Fatal(std::string_view err, std::string_view message) {
  if (!err.empty()) throw platform::ProcessExit(1, errorLine(err, message));
}

}  // namespace kovane::terminal
