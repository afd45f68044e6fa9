#pragma once

#include <map>
#include <string>
#include <vector>

#include "kovane/cli/command_line_word.hpp"
#include "kovane/command/command.hpp"

namespace kovane::cli {

struct FlagParse {
  // Every value given, keyed by the flag's first name; a boolean as "true" or "false".
  std::map<std::string, std::vector<std::string>> values;
  std::vector<std::string> args;
  // The parser's error text; empty when the words parsed.
  std::string error;

  bool ok() const { return error.empty(); }
  bool isSet(const command::Flag& flag) const;
  // Whether a boolean flag was last given as true.
  bool enabled(const command::Flag& flag) const;
};

// Reads flags from the front of `words` until the first word that is neither a
// flag nor a flag's value, or a lone "--" (dropped); the rest are positional
// arguments. Any name may be typed with one dash or two: -a, --auth, -auth=x.
// The value of a secret flag is overwritten with blanks in the word's origin as
// soon as it is read.
FlagParse parseFlags(const std::vector<command::Flag>& flags, const std::vector<CommandLineWord>& words);

// A leaf's words before its flags are read: the words in front of the first flag
// word move behind the flag words, so flags may follow positional arguments.
std::vector<CommandLineWord> rearrangeLeafWords(std::vector<CommandLineWord> words);

}  // namespace kovane::cli
