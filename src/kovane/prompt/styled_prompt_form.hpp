#pragma once

#include <memory>

#include "kovane/prompt/prompt_form.hpp"
#include "kovane/prompt/prompt_screen.hpp"
#include "kovane/prompt/prompt_style.hpp"
#include "kovane/terminal/key_decoder.hpp"

namespace kovane::prompt {

// The question on a terminal in raw mode: the answer is echoed as it is typed
// (Backspace removes a character), Enter or line feed gives it, Ctrl+C, Ctrl+D
// or the end of input abandon the question. The raw mode lasts as long as the
// form, so it is released however the question ends.
class StyledPromptForm : public PromptForm {
 public:
  StyledPromptForm(terminal::Terminal& terminal, const PromptStyle& style);

  std::optional<std::string> ask(std::string_view question) override;
  void reject(std::string_view errorText) override;
  void accept(std::string_view message, std::string_view shownAnswer) override;
  void abandon() override;

 private:
  const PromptStyle& style_;
  std::unique_ptr<terminal::RawMode> rawMode_;
  terminal::KeyDecoder keys_;
  PromptScreen screen_;
};

}  // namespace kovane::prompt
