#pragma once

#include "kovane/prompt/prompter.hpp"

namespace kovane::prompt {

// The styled questions, asked through `prompter` (in a command, the context's,
// which answers or refuses them in no-input mode: no_input_prompter.hpp).
std::string PromptString(Prompter& prompter, std::string_view message, std::string value,
                         std::string_view defaultValue, const Validator& validator,
                         std::string_view answeredBy = {});
bool PromptBool(Prompter& prompter, std::string_view message, bool defaultValue);
// pageSize 0 means 7.
Selection promptSelect(Prompter& prompter, std::string_view message, const std::vector<std::string>& options,
                       std::string_view defaultText, int pageSize = 0, std::string_view answeredBy = {});

}  // namespace kovane::prompt
