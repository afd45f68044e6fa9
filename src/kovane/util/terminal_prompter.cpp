/*
 * Asks questions line by line through the Terminal, with "? " before a question and ">> " before
 * an error.
 */
#include "kovane/util/terminal_prompter.hpp"

// Placeholder line-mode forms; the styled terminal forms replace them.
namespace kovane::util {

std::string TerminalPrompter::promptString(std::string_view message, std::string value,
                                           std::string_view defaultValue, const Validator& validator) {
  // The validator returns an error text or nothing, so a value that already passes is returned
  // without a question.
  if (!validator(value)) return value;
  for (;;) {
    terminal_.write(Stream::Out, std::string("? ").append(message).append(" "));
    auto line = terminal_.readLine();
    if (!line) return value;
    // The default is validated like typed text; if it is rejected, the question comes again.
    std::string answer = line->empty() ? std::string(defaultValue) : *line;
    auto error = validator(answer);
    if (!error) return answer;
    terminal_.write(Stream::Out, ">> " + *error + "\n");
  }
}

bool TerminalPrompter::promptBool(std::string_view message, bool defaultValue) {
  terminal_.write(Stream::Out,
                  std::string("? ").append(message).append(defaultValue ? " (Y/n) " : " (y/N) "));
  auto line = terminal_.readLine();
  // End of input counts as no, even when the default is yes.
  if (!line) return false;
  if (line->empty()) return defaultValue;
  return *line == "y" || *line == "yes" || *line == "Y";
}

Selection TerminalPrompter::select(std::string_view, const std::vector<std::string>& options,
                                   std::string_view defaultText, int) {
  if (options.empty()) return {.error = "please provide options to select from"};
  // With options a and b, defaultText "b" chooses b; a text not listed chooses a.
  for (const auto& option : options) {
    if (option == defaultText) return {.choice = option};
  }
  return {.choice = options.front()};
}

}  // namespace kovane::util
