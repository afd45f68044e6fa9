/*
 * Prints the numbered options once, then repeats only the request line until an answer is accepted
 * or input ends. chosenOption interprets an answer without any output, while the loop handles the
 * end of input and the empty line before calling it.
 */
#include "kovane/prompt/numbered_selection.hpp"

#include <algorithm>
#include <charconv>

#include "kovane/prompt/plain_prompt_form.hpp"
#include "kovane/util/quoted_text.hpp"

namespace kovane::prompt {
namespace {

// The option an answer names, if any.
const std::string* chosenOption(const std::vector<std::string>& options, std::string_view answer) {
  // Comparing the text first matters when options are themselves numbers: with "2" and "1" listed,
  // the answer "2" picks the first.
  auto exact = std::find(options.begin(), options.end(), answer);
  if (exact != options.end()) return &*exact;
  std::size_t number = 0;
  const char* end = answer.data() + answer.size();
  auto [stop, error] = std::from_chars(answer.data(), end, number);
  // The number must take up the whole answer, which refuses "2x"; one too large for size_t sets
  // `error`.
  if (answer.empty() || error != std::errc{} || stop != end) return nullptr;
  if (number < 1 || number > options.size()) return nullptr;
  return &options[number - 1];
}

}  // namespace

Selection runNumberedSelection(terminal::Terminal& terminal, const PromptStyle& style,
                               std::string_view message, const std::vector<std::string>& options,
                               std::string_view defaultText) {
  // The default is used as given, without looking it up in `options`.
  std::string fallback = defaultText.empty() ? options.front() : std::string(defaultText);
  std::string list = style.question(message, {}) + "\n";
  for (std::size_t index = 0; index < options.size(); ++index) {
    list += "  " + std::to_string(index + 1) + ") " + util::escapeControls(options[index]) + "\n";
  }
  terminal.write(terminal::Stream::Out, list);
  std::string request = "Answer with a number from 1 to " + std::to_string(options.size()) + " (empty for " +
                        util::escapeControls(fallback) + "): ";
  for (;;) {
    terminal.write(terminal::Stream::Out, request);
    auto answer = readPlainAnswer(terminal);
    // The request line is still open here, so it is ended before failing.
    if (!answer) {
      terminal.write(terminal::Stream::Out, "\n");
      return {.error = "interrupt"};
    }
    if (answer->empty()) return {.choice = fallback};
    if (const std::string* option = chosenOption(options, *answer)) return {.choice = *option};
    terminal.write(terminal::Stream::Out, style.errorLine(util::quotedText(*answer) +
                                                          " is not one of the options, please try again."));
  }
}

}  // namespace kovane::prompt
