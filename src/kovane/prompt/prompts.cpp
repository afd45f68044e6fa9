/*
 * Plain functions through which the questions are asked: a call passes its arguments to the
 * matching virtual method of the given prompter and returns the result unchanged. Whether the
 * question is shown, answered or refused therefore rests on the prompter alone.
 */
#include "kovane/prompt/prompts.hpp"

namespace kovane::prompt {

std::string PromptString(Prompter& prompter, std::string_view message, std::string value,
                         std::string_view defaultValue, const Validator& validator,
                         std::string_view answeredBy) {
  return prompter.promptString(message, std::move(value), defaultValue, validator, answeredBy);
}

bool PromptBool(Prompter& prompter, std::string_view message, bool defaultValue) {
  return prompter.promptBool(message, defaultValue);
}

Selection promptSelect(Prompter& prompter, std::string_view message, const std::vector<std::string>& options,
                       std::string_view defaultText, int pageSize, std::string_view answeredBy) {
  return prompter.select(message, options, defaultText, pageSize, answeredBy);
}

}  // namespace kovane::prompt
