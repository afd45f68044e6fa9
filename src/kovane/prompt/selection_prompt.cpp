/*
 * Runs the selection list as a loop of draw, read a key, update the state, until a key accepts or
 * interrupts. SelectionState holds the filter, highlight and page; the functions here turn it into
 * text and fit that text to the terminal. The page size is cut twice: once by row count before the
 * first frame, then before each draw by the rows the frame really takes up.
 */
#include "kovane/prompt/selection_prompt.hpp"

#include <algorithm>

#include "kovane/prompt/prompt_screen.hpp"
#include "kovane/terminal/key_decoder.hpp"
#include "kovane/util/quoted_text.hpp"

namespace kovane::prompt {

std::string selectionFrame(const PromptStyle& style, std::string_view message, const SelectionState& state) {
  std::string frame = style.paint(colour::brightBoldGreen, "?") + " " + style.paint(colour::bold, message);
  if (!state.filter().empty()) frame += " " + style.paint(colour::bold, util::escapeControls(state.filter()));
  frame += "  " + style.paint(colour::cyan, "[Use arrows to move, type to filter]") + "\n";
  SelectionState::Page page = state.page();
  for (std::size_t row = 0; row < page.entries.size(); ++row) {
    std::string entry = util::escapeControls(page.entries[row]);
    // Both prefixes are two columns wide, so entries stay aligned, and the ">" still marks the
    // highlight when colour is off.
    if (row == page.highlighted) {
      frame += style.paint(colour::boldCyan, "> " + entry) + "\n";
    } else {
      frame += style.paint(colour::boldDefault, "  " + entry) + "\n";
    }
  }
  return frame;
}

// With pageSize 0 on 6 rows, the standard 7 is cut to 6 - 2 = 4 entries. On 2 rows the result is
// still 1, because a page is never empty by size. With 0 rows the height is unknown and nothing is
// cut.
int pageSizeWithin(int pageSize, int terminalRows) {
  int size = pageSize > 0 ? pageSize : SelectionState::standardPageSize;
  // The question's row, the entries and the row the cursor ends on.
  if (terminalRows > 0) size = std::min(size, std::max(1, terminalRows - 2));
  return size;
}

namespace {

// The frame, with fewer entries per page while it is taller than the terminal
// (long entries wrap into several rows).
std::string fittedFrame(terminal::Terminal& terminal, const PromptStyle& style, std::string_view message,
                        SelectionState& state) {
  std::string frame = selectionFrame(style, message, state);
  int rows = terminal.height(terminal::Stream::Out);
  int width = terminal.width(terminal::Stream::Out);
  // Each turn gives up one entry and builds the frame again, stopping at one entry even if that is
  // still too tall. The smaller size stays in the state, so later frames do not grow back when the
  // long entries have left the page.
  while (rows > 0 && state.pageSize() > 1 && PromptScreen::rowsSpanned(frame, width) > rows) {
    state.setPageSize(state.pageSize() - 1);
    frame = selectionFrame(style, message, state);
  }
  return frame;
}

}  // namespace

Selection runSelectionPrompt(terminal::Terminal& terminal, const PromptStyle& style, std::string_view message,
                             const std::vector<std::string>& options, std::string_view defaultText,
                             int pageSize) {
  // Declared first and so destroyed last: raw mode outlives the key decoder and the screen on both
  // ways out.
  auto rawMode = terminal.enterRawMode();
  terminal::KeyDecoder keys(terminal);
  PromptScreen screen(terminal);
  SelectionState state(options, std::string(defaultText),
                       pageSizeWithin(pageSize, terminal.height(terminal::Stream::Out)));
  for (;;) {
    screen.draw(fittedFrame(terminal, style, message, state));
    auto key = keys.next();
    // No key means the input has ended. It counts as an interrupt, as otherwise the loop could
    // never finish.
    SelectionState::Outcome outcome = key ? state.press(*key) : SelectionState::Outcome::Interrupt;
    if (outcome == SelectionState::Outcome::Interrupt) {
      // The question stays on show, so the user sees what was left unanswered.
      screen.finish(style.question(message, {}) + "\n");
      return {.error = "interrupt"};
    }
    if (outcome == SelectionState::Outcome::Accept) {
      std::string choice = state.result();
      screen.finish(style.answered(message, util::escapeControls(choice)));
      return {.choice = std::move(choice)};
    }
  }
}

}  // namespace kovane::prompt
