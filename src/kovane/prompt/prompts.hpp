#pragma once

#include "kovane/context/context.hpp"
#include "kovane/prompt/prompter.hpp"

namespace kovane::prompt {

// The styled questions, asked through the context's prompter.
std::string PromptString(context::Context& context, std::string_view message, std::string value,
                         std::string_view defaultValue, const Validator& validator);
bool PromptBool(context::Context& context, std::string_view message, bool defaultValue);
// pageSize 0 means 7.
Selection PromptSelect(context::Context& context, std::string_view message,
                       const std::vector<std::string>& options, std::string_view defaultText,
                       int pageSize = 0);

}  // namespace kovane::prompt
