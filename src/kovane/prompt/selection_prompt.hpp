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
// (they may come from a server); the choice is returned as it was given. The
// page holds fewer entries on a terminal too low for it (counting the rows
// that long entries wrap into), so that the list never scrolls and each
// redraw replaces it whole.
// `options` must not be empty.
Selection runSelectionPrompt(terminal::Terminal& terminal, const PromptStyle& style, std::string_view message,
                             const std::vector<std::string>& options, std::string_view defaultText,
                             int pageSize);

// `pageSize` (0: the standard size) cut to what a terminal of `terminalRows`
// rows (0: unknown) shows with the question's row and the cursor's.
int pageSizeWithin(int pageSize, int terminalRows);

// The lines of the list as it stands: the question with the filter and the
// hint, then the entries of the page.
std::string selectionFrame(const PromptStyle& style, std::string_view message, const SelectionState& state);

}  // namespace kovane::prompt
