/*
 * Asks questions as plain lines, without raw mode: ask writes the question and reads one answer.
 */
#include "kovane/util/plain_prompt_form.hpp"

namespace kovane::util {

std::optional<std::string> readPlainAnswer(Terminal& terminal) {
  auto line = terminal.readLine();
  if (!line || line->size() > maxLineLength) return std::nullopt;
  // Piped input echoes no Enter, so the line end is written here; a nullopt return leaves the line
  // open.
  if (!terminal.isTerminal(Stream::In)) terminal.write(Stream::Out, "\n");
  return line;
}

std::optional<std::string> PlainPromptForm::ask(std::string_view question) {
  terminal_.write(Stream::Out, question);
  return readPlainAnswer(terminal_);
}

void PlainPromptForm::reject(std::string_view errorText) {
  terminal_.write(Stream::Out, style_.errorLine(errorText));
}

// The question's line has no line end yet.
void PlainPromptForm::abandon() { terminal_.write(Stream::Out, "\n"); }

}  // namespace kovane::util
