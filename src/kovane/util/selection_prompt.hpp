#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kovane/util/prompt_style.hpp"
#include "kovane/util/prompter.hpp"
#include "kovane/util/selection_state.hpp"
#include "kovane/util/terminal.hpp"

namespace kovane::util {

// The selection list drawn on a terminal and driven by keys in raw mode, the
// cursor hidden. `options` must not be empty.
Selection runSelectionPrompt(Terminal& terminal, const PromptStyle& style, std::string_view message,
                             const std::vector<std::string>& options, std::string_view defaultText,
                             int pageSize);

// The lines of the list as it stands: the question with the filter and the
// hint, then the entries of the page.
std::string selectionFrame(const PromptStyle& style, std::string_view message, const SelectionState& state);

}  // namespace kovane::util
