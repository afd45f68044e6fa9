// Flag parsing is written by hand: the tool's error texts, its one-or-two-dash
// names and its rearrangement of a sub-command's words are part of what scripts
// and users see, and no command-line library reproduces them exactly.
#include "kovane/cli/flag_parser.hpp"

#include <algorithm>
#include <cstring>

#include "kovane/util/quoted_text.hpp"

namespace kovane::cli {
namespace {

const command::Flag* findFlag(const std::vector<command::Flag>& flags, std::string_view name) {
  for (const command::Flag& flag : flags) {
    auto names = flag.nameList();
    if (std::find(names.begin(), names.end(), name) != names.end()) return &flag;
  }
  return nullptr;
}

// The truth values a boolean flag accepts after "=".
const char* booleanText(std::string_view value) {
  for (const char* yes : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (value == yes) return "true";
  }
  for (const char* no : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (value == no) return "false";
  }
  return nullptr;
}

// Overwrites the `length` bytes of the value that starts `offset` bytes into the
// word's origin.
void blankSecret(const CommandLineWord& word, std::size_t offset) {
  if (word.origin == nullptr) return;
  std::size_t length = std::strlen(word.origin);
  if (offset < length) std::memset(word.origin + offset, ' ', length - offset);
}

}  // namespace

bool FlagParse::isSet(const command::Flag& flag) const { return values.count(flag.nameList().front()) > 0; }

bool FlagParse::enabled(const command::Flag& flag) const {
  auto found = values.find(flag.nameList().front());
  return found != values.end() && found->second.back() == "true";
}

FlagParse parseFlags(const std::vector<command::Flag>& flags, const std::vector<CommandLineWord>& words) {
  FlagParse result;
  std::size_t index = 0;
  while (index < words.size()) {
    const std::string& word = words[index].text;
    if (word.size() < 2 || word[0] != '-') break;
    std::size_t dashes = 1;
    if (word[1] == '-') {
      dashes = 2;
      if (word.size() == 2) {
        ++index;
        break;
      }
    }
    std::string name = word.substr(dashes);
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      result.error = "bad flag syntax: " + word;
      return result;
    }
    std::size_t equals = name.find('=');
    bool hasValue = equals != std::string::npos;
    std::string value = hasValue ? name.substr(equals + 1) : std::string{};
    std::size_t valueOffset = dashes + equals + 1;
    if (hasValue) name.resize(equals);

    const command::Flag* flag = findFlag(flags, name);
    if (flag == nullptr) {
      result.error = "flag provided but not defined: -" + name;
      return result;
    }
    const CommandLineWord* valueWord = &words[index];
    if (flag->kind == command::Flag::Kind::Bool) {
      const char* truth = hasValue ? booleanText(value) : "true";
      if (truth == nullptr) {
        result.error = "invalid boolean value " + util::quotedText(value) + " for -" + name + ": parse error";
        return result;
      }
      value = truth;
    } else if (!hasValue) {
      if (index + 1 == words.size()) {
        result.error = "flag needs an argument: -" + name;
        return result;
      }
      valueWord = &words[++index];
      value = valueWord->text;
      valueOffset = 0;
    }
    if (flag->secret) blankSecret(*valueWord, valueOffset);
    result.values[flag->nameList().front()].push_back(std::move(value));
    ++index;
  }
  for (; index < words.size(); ++index) result.args.push_back(words[index].text);
  return result;
}

std::vector<CommandLineWord> rearrangeLeafWords(std::vector<CommandLineWord> words) {
  auto terminator =
      std::find_if(words.begin(), words.end(), [](const auto& word) { return word.text == "--"; });
  auto firstFlag = std::find_if(words.begin(), terminator, [](const auto& word) {
    return !word.text.empty() && word.text[0] == '-' && word.text != "-";
  });
  if (firstFlag == terminator) return words;
  // [begin, firstFlag) goes behind [firstFlag, terminator); the terminator and
  // what follows it stay at the end.
  std::rotate(words.begin(), firstFlag, terminator);
  return words;
}

}  // namespace kovane::cli
