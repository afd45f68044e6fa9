#pragma once

#include "kovane/util/context.hpp"
#include "kovane/util/prompter.hpp"

namespace kovane::util {

// The styled questions, asked through the context's prompter.
std::string PromptString(Context& context, std::string_view message, std::string value,
                         std::string_view defaultValue, const Validator& validator);
bool PromptBool(Context& context, std::string_view message, bool defaultValue);
// pageSize 0 means 7.
Selection PromptSelect(Context& context, std::string_view message, const std::vector<std::string>& options,
                       std::string_view defaultText, int pageSize = 0);

}  // namespace kovane::util
