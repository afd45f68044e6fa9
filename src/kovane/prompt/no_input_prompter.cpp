#include "kovane/prompt/no_input_prompter.hpp"

#include "kovane/terminal/no_input.hpp"

namespace kovane::prompt {

std::string NoInputPrompter::promptString(std::string_view message, std::string value,
                                          std::string_view defaultValue, const Validator& validator,
                                          std::string_view answeredBy) {
  if (terminal::noInput(environment_)) {
    // A value that was given and is refused is named by its check's complaint: it was given, so
    // the question alone would ask for what is already there.
    if (std::optional<std::string> refusal = validator(value))
      terminal::refuseQuestionWithoutInput(environment_, value.empty() ? message : *refusal, answeredBy);
  }
  return inner_.promptString(message, std::move(value), defaultValue, validator, answeredBy);
}

bool NoInputPrompter::promptBool(std::string_view message, bool defaultValue) {
  if (terminal::noInput(environment_))
    return terminal::answerWithoutInput(terminal_, environment_, message, defaultValue);
  return inner_.promptBool(message, defaultValue);
}

Selection NoInputPrompter::select(std::string_view message, const std::vector<std::string>& options,
                                  std::string_view defaultText, int pageSize, std::string_view answeredBy) {
  if (!options.empty()) terminal::refuseQuestionWithoutInput(environment_, message, answeredBy);
  return inner_.select(message, options, defaultText, pageSize, answeredBy);
}

}  // namespace kovane::prompt
