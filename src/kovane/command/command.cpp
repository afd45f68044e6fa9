/*
 * Splits a flag's names and answers lookups on a parsed command line. ParsedCommand resolves any
 * name to its flag through find, then uses that flag's first name as the key into the values. An
 * unknown name gives an empty result, not an error.
 */
#include "kovane/command/command.hpp"

#include <algorithm>

namespace kovane::command {

std::vector<std::string> Flag::nameList() const {
  std::vector<std::string> result;
  std::size_t start = 0;
  // "auth, a" gives "auth" and " a", which is then trimmed. After the last part `start` is one
  // past the size, which ends the loop.
  while (start <= names.size()) {
    std::size_t end = names.find(',', start);
    if (end == std::string::npos) end = names.size();
    std::string part = names.substr(start, end - start);
    auto first = part.find_first_not_of(' ');
    auto last = part.find_last_not_of(' ');
    // Parts that are empty or blank are dropped.
    if (first != std::string::npos) result.push_back(part.substr(first, last - first + 1));
    start = end + 1;
  }
  return result;
}

ParsedCommand::ParsedCommand(std::vector<Flag> flags, std::map<std::string, std::vector<std::string>> values,
                             std::vector<std::string> args)
    : flags_(std::move(flags)), values_(std::move(values)), args_(std::move(args)) {}

// The pointer is into `flags_`, so it is valid only as long as this object.
const Flag* ParsedCommand::find(std::string_view name) const {
  for (const Flag& flag : flags_) {
    auto names = flag.nameList();
    if (std::find(names.begin(), names.end(), name) != names.end()) return &flag;
  }
  return nullptr;
}

std::string ParsedCommand::text(std::string_view name) const {
  const Flag* flag = find(name);
  if (flag == nullptr) return {};
  // A flag that find returned has at least one name, so front() has an element to return.
  auto it = values_.find(flag->nameList().front());
  if (it == values_.end() || it->second.empty()) return flag->defaultValue;
  return it->second.back();
}

bool ParsedCommand::boolean(std::string_view name) const {
  std::string value = text(name);
  return value == "true";
}

std::vector<std::string> ParsedCommand::list(std::string_view name) const {
  const Flag* flag = find(name);
  if (flag == nullptr) return {};
  auto it = values_.find(flag->nameList().front());
  return it == values_.end() ? std::vector<std::string>{} : it->second;
}

// A default does not count as set, but a boolean given as false does.
bool ParsedCommand::isSet(std::string_view name) const {
  const Flag* flag = find(name);
  return flag != nullptr && values_.count(flag->nameList().front()) > 0;
}

std::vector<std::string> Command::names() const {
  std::vector<std::string> result{name};
  result.insert(result.end(), aliases.begin(), aliases.end());
  return result;
}

bool Command::hasName(std::string_view word) const {
  return word == name || std::find(aliases.begin(), aliases.end(), word) != aliases.end();
}

std::string ParsedCommand::arg(std::size_t index) const {
  return index < args_.size() ? args_[index] : std::string{};
}

}  // namespace kovane::command
