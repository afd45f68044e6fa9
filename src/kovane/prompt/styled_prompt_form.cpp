/*
 * Asks a free-text question key by key, redrawing the question with the text typed so far before
 * each key. A caller asks, then rejects, accepts or abandons; each new ask starts from an empty
 * text.
 */
#include "kovane/prompt/styled_prompt_form.hpp"

namespace kovane::prompt {
// The style is kept by reference and must outlive the form.
StyledPromptForm::StyledPromptForm(terminal::Terminal& terminal, const PromptStyle& style)
    : style_(style), rawMode_(terminal.enterRawModeShowingCursor()), keys_(terminal), screen_(terminal) {}

std::optional<std::string> StyledPromptForm::ask(std::string_view question) {
  std::string typed;
  for (;;) {
    screen_.draw(std::string(question) + typed);
    auto key = keys_.next();
    if (!key || key->is(terminal::keys::interrupt) || key->is(terminal::keys::endOfInput))
      return std::nullopt;
    if (key->is(terminal::keys::carriageReturn) || key->is(terminal::keys::lineFeed)) return typed;
    // Removes a whole character rather than a byte, so multi-byte text stays intact.
    if (key->is(terminal::keys::backspace) || key->is(terminal::keys::erase))
      terminal::removeLastCharacter(typed);
    if (key->kind == terminal::Key::Kind::Character) typed += key->text;
  }
}

void StyledPromptForm::reject(std::string_view errorText) { screen_.showError(style_.errorLine(errorText)); }

void StyledPromptForm::accept(std::string_view message, std::string_view shownAnswer) {
  screen_.finish(style_.answered(message, shownAnswer));
}

void StyledPromptForm::abandon() { screen_.abandon(); }

}  // namespace kovane::prompt
