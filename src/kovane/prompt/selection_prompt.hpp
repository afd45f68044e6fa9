#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kovane/prompt/prompt_style.hpp"
#include "kovane/prompt/prompter.hpp"
#include "kovane/prompt/selection_state.hpp"
#include "kovane/terminal/terminal.hpp"

namespace kovane::prompt {

// The selection list drawn on a terminal and driven by keys in raw mode, the
// cursor hidden. The options are shown with their control characters escaped
// (they may come from a server); the choice is returned as it was given.
// `options` must not be empty.
Selection runSelectionPrompt(terminal::Terminal& terminal, const PromptStyle& style, std::string_view message,
                             const std::vector<std::string>& options, std::string_view defaultText,
                             int pageSize);

// The lines of the list as it stands: the question with the filter and the
// hint, then the entries of the page.
std::string selectionFrame(const PromptStyle& style, std::string_view message, const SelectionState& state);

}  // namespace kovane::prompt
