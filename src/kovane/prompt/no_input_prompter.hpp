#pragma once

#include "kovane/platform/environment.hpp"
#include "kovane/prompt/prompter.hpp"
#include "kovane/terminal/terminal.hpp"

namespace kovane::prompt {

// The questions as they go in no-input mode (terminal/no_input.hpp), in front
// of the prompter that asks them: a yes/no question takes its no-input answer,
// and a free-text question whose value is not accepted at once, or a selection
// with options, ends the process naming `answeredBy` (and, for a value that
// was given, the check's complaint in place of the question). Out of no-input mode, and
// for a selection without options (whose error comes back as usual), the
// question goes to `inner`. The mode is read at every question.
class NoInputPrompter : public Prompter {
 public:
  NoInputPrompter(Prompter& inner, terminal::Terminal& terminal, const platform::Environment& environment)
      : inner_(inner), terminal_(terminal), environment_(environment) {}

  std::string promptString(std::string_view message, std::string value, std::string_view defaultValue,
                           const Validator& validator, std::string_view answeredBy) override;
  bool promptBool(std::string_view message, bool defaultValue) override;
  Selection select(std::string_view message, const std::vector<std::string>& options,
                   std::string_view defaultText, int pageSize, std::string_view answeredBy) override;

 private:
  Prompter& inner_;
  terminal::Terminal& terminal_;
  const platform::Environment& environment_;
};

}  // namespace kovane::prompt
