/*
 * Forwards each question to the prompter held by the context, so callers need only a Context and
 * the prompter decides how to ask.
 */
#include "kovane/util/prompts.hpp"

namespace kovane::util {

std::string PromptString(Context& context, std::string_view message, std::string value,
                         std::string_view defaultValue, const Validator& validator) {
  return context.prompter.promptString(message, std::move(value), defaultValue, validator);
}

bool PromptBool(Context& context, std::string_view message, bool defaultValue) {
  return context.prompter.promptBool(message, defaultValue);
}

Selection PromptSelect(Context& context, std::string_view message, const std::vector<std::string>& options,
                       std::string_view defaultText, int pageSize) {
  // pageSize is passed on unchanged, so a 0 is not turned into 7 here.
  return context.prompter.select(message, options, defaultText, pageSize);
}

}  // namespace kovane::util
