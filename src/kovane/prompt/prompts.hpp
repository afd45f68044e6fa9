#pragma once

#include "kovane/context/context.hpp"
#include "kovane/prompt/prompter.hpp"

namespace kovane::prompt {

// The styled questions, asked through the context's prompter. In no-input mode
// (terminal/no_input.hpp) a yes/no question takes its no-input answer, and a
// free-text question whose value is not accepted at once, or a selection with
// options, ends the process naming `answeredBy`, what gives the answer instead.
std::string PromptString(context::Context& context, std::string_view message, std::string value,
                         std::string_view defaultValue, const Validator& validator,
                         std::string_view answeredBy = {});
bool PromptBool(context::Context& context, std::string_view message, bool defaultValue);
// pageSize 0 means 7.
Selection PromptSelect(context::Context& context, std::string_view message,
                       const std::vector<std::string>& options, std::string_view defaultText,
                       int pageSize = 0, std::string_view answeredBy = {});

}  // namespace kovane::prompt
