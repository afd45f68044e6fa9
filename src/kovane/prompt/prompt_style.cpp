/*
 * Builds the styled lines of a prompt as strings and writes nothing itself; colour codes are added
 * in paint alone, so with colour off the same text comes out plain.
 */
#include "kovane/prompt/prompt_style.hpp"

namespace kovane::prompt {

std::string PromptStyle::paint(std::string_view code, std::string_view text) const {
  std::string result;
  if (colour_) result.append(code);
  result.append(text);
  if (colour_) result.append(colour::reset);
  return result;
}

// No line end follows, so the answer can be typed on the same line; answered and errorLine close
// theirs.
std::string PromptStyle::question(std::string_view message, std::string_view hint) const {
  std::string line = paint(colour::brightBoldGreen, "?") + " " + paint(colour::bold, message) + " ";
  if (!hint.empty()) line += paint(colour::white, hint);
  return line;
}

std::string PromptStyle::answered(std::string_view message, std::string_view answer) const {
  return paint(colour::brightBoldGreen, "?") + " " + paint(colour::bold, message) + " " +
         paint(colour::cyan, answer) + "\n";
}

std::string PromptStyle::errorLine(std::string_view text) const {
  return paint(error_.iconColour, error_.icon) + " " + paint(error_.textColour, text) + "\n";
}

}  // namespace kovane::prompt
