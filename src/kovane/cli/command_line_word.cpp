/*
 * Turns arguments into words. Those from argv copy the text and also point at the process's own
 * argument, so argv must outlive them; those from plain texts keep a null origin.
 */
#include "kovane/cli/command_line_word.hpp"

namespace kovane::cli {

std::vector<CommandLineWord> wordsOf(int argc, char** argv, int first) {
  std::vector<CommandLineWord> words;
  for (int index = first; index < argc; ++index) words.push_back({argv[index], argv[index]});
  return words;
}

std::vector<CommandLineWord> wordsOf(const std::vector<std::string>& texts) {
  std::vector<CommandLineWord> words;
  for (const std::string& text : texts) words.push_back({text});
  return words;
}

}  // namespace kovane::cli
