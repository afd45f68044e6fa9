/*
 * Writes questions, refusals and line ends as plain text and reads answers through
 * readPlainAnswer, which the numbered selection uses too.
 */
#include "kovane/prompt/plain_prompt_form.hpp"

namespace kovane::prompt {

std::optional<std::string> readPlainAnswer(terminal::Terminal& terminal) {
  auto line = terminal.readLine();
  // Failure returns before the line end below is written, because the callers' own failure paths
  // write one.
  if (!line || line->size() > terminal::maxLineLength) return std::nullopt;
  if (!terminal.isTerminal(terminal::Stream::In)) terminal.write(terminal::Stream::Out, "\n");
  return line;
}

std::optional<std::string> PlainPromptForm::ask(std::string_view question) {
  terminal_.write(terminal::Stream::Out, question);
  return readPlainAnswer(terminal_);
}

void PlainPromptForm::reject(std::string_view errorText) {
  terminal_.write(terminal::Stream::Out, style_.errorLine(errorText));
}

// The question's line has no line end yet.
void PlainPromptForm::abandon() { terminal_.write(terminal::Stream::Out, "\n"); }

}  // namespace kovane::prompt
