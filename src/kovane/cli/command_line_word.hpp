#pragma once

#include <string>
#include <vector>

namespace kovane::cli {

// One word of the command line, together with the process's own copy of it, so
// that a secret read from the word can be blanked where `ps` would show it.
struct CommandLineWord {
  std::string text;
  // The word's entry in the process's argument list; null for words built in code.
  char* origin = nullptr;
};

// The words argv[first], ..., argv[argc - 1].
std::vector<CommandLineWord> wordsOf(int argc, char** argv, int first);
// Words without an origin, for callers that have no argument list.
std::vector<CommandLineWord> wordsOf(const std::vector<std::string>& texts);

}  // namespace kovane::cli
