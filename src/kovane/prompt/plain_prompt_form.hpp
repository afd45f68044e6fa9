#pragma once

#include "kovane/prompt/prompt_form.hpp"
#include "kovane/prompt/prompt_style.hpp"
#include "kovane/terminal/terminal.hpp"

namespace kovane::prompt {

// The question as plain lines, for scripts, pipes and terminals that take no
// cursor codes: the question is written to standard output and one line is
// read. When standard input is not a terminal nothing echoes the answer, so a
// line end is written after it to keep the output in lines.
class PlainPromptForm : public PromptForm {
 public:
  PlainPromptForm(terminal::Terminal& terminal, const PromptStyle& style)
      : terminal_(terminal), style_(style) {}

  std::optional<std::string> ask(std::string_view question) override;
  void reject(std::string_view errorText) override;
  void accept(std::string_view, std::string_view) override {}
  void abandon() override;

 private:
  terminal::Terminal& terminal_;
  const PromptStyle& style_;
};

// Reads one answer line after a plain question; nullopt at the end of input or
// for a line too long to take whole.
std::optional<std::string> readPlainAnswer(terminal::Terminal& terminal);

}  // namespace kovane::prompt
