#include "kovane/prompt/prompts.hpp"

namespace kovane::prompt {

std::string PromptString(context::Context& context, std::string_view message, std::string value,
                         std::string_view defaultValue, const Validator& validator) {
  return context.prompter.promptString(message, std::move(value), defaultValue, validator);
}

bool PromptBool(context::Context& context, std::string_view message, bool defaultValue) {
  return context.prompter.promptBool(message, defaultValue);
}

Selection PromptSelect(context::Context& context, std::string_view message,
                       const std::vector<std::string>& options, std::string_view defaultText, int pageSize) {
  return context.prompter.select(message, options, defaultText, pageSize);
}

}  // namespace kovane::prompt
