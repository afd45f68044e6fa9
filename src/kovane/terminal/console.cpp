/*
 * Repeats a question until its answer is accepted, and turns error texts into warnings or the end
 * of the process. Both prompt functions share one loop, steered by an `assess` callback that
 * returns the next text to show, or an empty one to accept. Ending the process means throwing
 * ProcessExit, so objects on the stack are still destroyed on the way out.
 */
#include "kovane/terminal/console.hpp"

#include "kovane/platform/process_exit.hpp"
#include "kovane/terminal/no_input.hpp"

namespace kovane::terminal {
namespace {

std::string promptLoop(context::Context& context, std::string value, const Assess& assess, bool secret,
                       std::string_view answeredBy) {
  std::string current = std::move(value);
  std::uint8_t attempt = 0;
  // The given value is assessed first, as attempt 0, so an acceptable one is returned without
  // asking or reading anything.
  std::string message = assess(current, attempt);
  if (!message.empty()) refuseQuestionWithoutInput(context, message, answeredBy);
  // Declared outside the loop so that the mode lasts through every retry and is released on return
  // or throw alike.
  std::unique_ptr<RawMode> quiet;
  if (secret && !message.empty()) quiet = context.terminal.enterNoEchoMode();
  while (!message.empty()) {
    context.err(message);
    auto line = secret ? context.terminal.readSecretLine() : context.terminal.readLine();
    // The leading line end finishes the prompt's line, which has none of its own.
    if (!line) throw platform::ProcessExit(1, "\nNo more input: the question was left unanswered.\n");
    if (line->size() > maxLineLength) throw platform::ProcessExit(1, "\nThe answer is longer than 64 KiB.\n");
    current = std::move(*line);
    if (attempt < UINT8_MAX) ++attempt;  // stays at its top rather than wrap to the first request
    message = assess(current, attempt);
  }
  return current;
}

}  // namespace

std::string PromptUntilTrue(context::Context& context, std::string value, const Assess& assess,
                            std::string_view answeredBy) {
  return promptLoop(context, std::move(value), assess, false, answeredBy);
}

std::string PromptUntilTrueSecret(context::Context& context, std::string value, const Assess& assess,
                                  std::string_view answeredBy) {
  return promptLoop(context, std::move(value), assess, true, answeredBy);
}

void checkError(context::Context& context, std::string_view err, std::string_view message, bool exitAfter) {
  // An empty text means no error, so callers can pass a result on without testing it.
  if (err.empty()) return;
  std::string line;
  line.append(message).append(" ").append(err).append("\n");
  if (exitAfter) throw platform::ProcessExit(1, line);
  context.err(line);
}

void Warn(context::Context& context, std::string_view err, std::string_view message) {
  checkError(context, err, message, false);
}

void Fatal(context::Context& context, std::string_view err, std::string_view message) {
  checkError(context, err, message, true);
}

}  // namespace kovane::terminal
