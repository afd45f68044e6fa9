#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kovane/prompt/prompt_style.hpp"
#include "kovane/prompt/prompter.hpp"
#include "kovane/terminal/terminal.hpp"

namespace kovane::prompt {

// The selection as plain lines, for scripts and terminals that take no cursor
// codes: the options numbered from 1, one per line, then one answer line. An
// option's exact text picks it first (so a script need not know the order),
// then a number from 1 to the count; an empty line takes the default text, or
// the first option when there is none; anything else is refused and asked
// again. The end of input fails the selection as the interrupt key does.
// Options are shown with their control characters escaped.
// `options` must not be empty.
Selection runNumberedSelection(terminal::Terminal& terminal, const PromptStyle& style,
                               std::string_view message, const std::vector<std::string>& options,
                               std::string_view defaultText);

}  // namespace kovane::prompt
