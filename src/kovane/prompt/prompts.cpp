/*
 * Puts questions to the context's prompter once no-input mode has been dealt with. Each function
 * looks at that mode before the prompter gets the call, so a question that cannot be asked is
 * answered or refused before anything is drawn or read.
 */
#include "kovane/prompt/prompts.hpp"

#include "kovane/terminal/no_input.hpp"

namespace kovane::prompt {

std::string PromptString(context::Context& context, std::string_view message, std::string value,
                         std::string_view defaultValue, const Validator& validator,
                         std::string_view answeredBy) {
  // The validator returns a text when the value is not acceptable, so only a value that would have
  // to be typed in is refused.
  if (terminal::NoInput(context) && validator(value))
    terminal::refuseQuestionWithoutInput(context, message, answeredBy);
  // In no-input mode only an accepted value gets this far, and TerminalPrompter returns such a
  // value without asking.
  return context.prompter.promptString(message, std::move(value), defaultValue, validator);
}

bool PromptBool(context::Context& context, std::string_view message, bool defaultValue) {
  if (terminal::NoInput(context)) return terminal::answerWithoutInput(context, message, defaultValue);
  return context.prompter.promptBool(message, defaultValue);
}

Selection PromptSelect(context::Context& context, std::string_view message,
                       const std::vector<std::string>& options, std::string_view defaultText, int pageSize,
                       std::string_view answeredBy) {
  // Without options nothing is asked: the prompter's error comes back as usual.
  if (!options.empty()) terminal::refuseQuestionWithoutInput(context, message, answeredBy);
  return context.prompter.select(message, options, defaultText, pageSize);
}

}  // namespace kovane::prompt
