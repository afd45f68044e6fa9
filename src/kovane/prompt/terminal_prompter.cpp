/*
 * Asks the questions on the terminal, choosing between forms drawn in place and plain lines each
 * time one is put. Text and yes/no questions share one loop that asks until a judging callback
 * returns no error, and differ only in that callback and in what an abandoned question yields.
 * Selections bypass the loop and go to one of two list runners.
 */
#include "kovane/prompt/terminal_prompter.hpp"

#include <memory>

#include "kovane/prompt/numbered_selection.hpp"
#include "kovane/prompt/plain_prompt_form.hpp"
#include "kovane/prompt/selection_prompt.hpp"
#include "kovane/prompt/styled_prompt_form.hpp"
#include "kovane/util/quoted_text.hpp"

namespace kovane::prompt {
namespace {

std::unique_ptr<PromptForm> makeForm(terminal::Terminal& terminal, const PromptStyle& style, bool styled) {
  if (styled) return std::make_unique<StyledPromptForm>(terminal, style);
  return std::make_unique<PlainPromptForm>(terminal, style);
}

// `lower` must already be in lower case, since only `text` is folded, and only its ASCII letters:
// "YES" matches "yes".
bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t index = 0; index < text.size(); ++index) {
    char c = text[index];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[index]) return false;
  }
  return true;
}

std::optional<bool> yesOrNo(std::string_view answer) {
  if (equalsIgnoringCase(answer, "y") || equalsIgnoringCase(answer, "yes")) return true;
  if (equalsIgnoringCase(answer, "n") || equalsIgnoringCase(answer, "no")) return false;
  return std::nullopt;
}

}  // namespace

// Both are needed: keys are read from standard input, while redrawing needs cursor codes on the
// output.
bool TerminalPrompter::styled() const {
  return terminal_.isTerminal(terminal::Stream::In) && terminal_.cursorCodesEnabled();
}

std::string TerminalPrompter::promptString(std::string_view message, std::string value,
                                           std::string_view defaultValue, const Validator& validator,
                                           std::string_view /*answeredBy*/) {
  // No error means the given value is accepted, so it returns before a form is made or anything is
  // written.
  if (!validator(value)) return value;
  // The form keeps a reference to this style, so the style has to be declared first and outlive
  // it.
  PromptStyle style = this->style();
  std::string hint = defaultValue.empty() ? std::string{} : "(" + std::string(defaultValue) + ") ";
  auto form = makeForm(terminal_, style, styled());
  auto answer =
      askUntilAccepted(*form, style.question(message, hint), message, [&](const std::string& typed) {
        // An empty line stands for the default, which must pass the validator too; a refused
        // default is asked about again.
        std::string candidate = typed.empty() ? std::string(defaultValue) : typed;
        return Verdict{candidate, validator(candidate)};
      });
  // An abandoned question gives back the value passed in, which the validator has already refused.
  return answer ? *answer : value;
}

bool TerminalPrompter::promptBool(std::string_view message, bool defaultValue) {
  PromptStyle style = this->style();
  auto form = makeForm(terminal_, style, styled());
  std::string question = style.question(message, defaultValue ? "(Y/n) " : "(y/N) ");
  auto answer = askUntilAccepted(*form, question, message, [&](const std::string& typed) {
    // An empty line takes the default; text other than y, yes, n or no in either case, such as
    // "yep", is refused with an error quoting it.
    std::optional<bool> yes = typed.empty() ? defaultValue : yesOrNo(typed);
    if (!yes) return Verdict{.error = util::quotedText(typed) + " is not a valid answer, please try again."};
    return Verdict{*yes ? "Yes" : "No"};
  });
  // An abandoned question holds no answer and so compares unequal to "Yes": it counts as no, even
  // when the default is yes.
  return answer == "Yes";
}

Selection TerminalPrompter::select(std::string_view message, const std::vector<std::string>& options,
                                   std::string_view defaultText, int pageSize,
                                   std::string_view /*answeredBy*/) {
  // Checked before either runner is called, as both require at least one option.
  if (options.empty()) return {.error = "please provide options to select from"};
  PromptStyle style = this->style();
  if (styled()) return runSelectionPrompt(terminal_, style, message, options, defaultText, pageSize);
  return runNumberedSelection(terminal_, style, message, options, defaultText);
}

}  // namespace kovane::prompt
