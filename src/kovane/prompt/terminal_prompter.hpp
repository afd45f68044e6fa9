#pragma once

#include "kovane/prompt/prompt_style.hpp"
#include "kovane/prompt/prompter.hpp"
#include "kovane/terminal/terminal.hpp"

namespace kovane::prompt {

// The styled questions on the process's terminal. They are drawn in place,
// with keys read in raw mode, when standard input is a terminal and cursor
// codes are allowed on standard output, and in colour when colour is allowed
// too; otherwise they are put as plain lines (a numbered list for the
// selection), so that scripts can answer them.
class TerminalPrompter : public Prompter {
 public:
  explicit TerminalPrompter(terminal::Terminal& terminal, ErrorStyle errorStyle = {})
      : terminal_(terminal), errorStyle_(std::move(errorStyle)) {}

  void setErrorStyle(ErrorStyle errorStyle) { errorStyle_ = std::move(errorStyle); }

  std::string promptString(std::string_view message, std::string value, std::string_view defaultValue,
                           const Validator& validator, std::string_view answeredBy) override;
  bool promptBool(std::string_view message, bool defaultValue) override;
  Selection select(std::string_view message, const std::vector<std::string>& options,
                   std::string_view defaultText, int pageSize, std::string_view answeredBy) override;

 private:
  bool styled() const;
  PromptStyle style() const { return PromptStyle(styled() && terminal_.colourEnabled(), errorStyle_); }

  terminal::Terminal& terminal_;
  ErrorStyle errorStyle_;
};

}  // namespace kovane::prompt
