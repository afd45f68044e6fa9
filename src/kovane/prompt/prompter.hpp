#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kovane::prompt {

// Checks a candidate answer: nullopt accepts it, a text is the error shown.
using Validator = std::function<std::optional<std::string>(const std::string& answer)>;

// The outcome of a selection: the chosen option, or an error such as "interrupt".
struct Selection {
  std::string choice{};
  std::string error{};
  bool ok() const { return error.empty(); }
};

// Asks the user the styled questions: free text, yes/no and a selection.
// `answeredBy` names what gives the answer without the question ("-r", "the
// first argument"), for a prompter that may not ask (no_input_prompter.hpp).
class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual std::string promptString(std::string_view message, std::string value, std::string_view defaultValue,
                                   const Validator& validator, std::string_view answeredBy) = 0;
  virtual bool promptBool(std::string_view message, bool defaultValue) = 0;
  virtual Selection select(std::string_view message, const std::vector<std::string>& options,
                           std::string_view defaultText, int pageSize, std::string_view answeredBy) = 0;
};

}  // namespace kovane::prompt
