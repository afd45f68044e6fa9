#pragma once

#include "kovane/util/prompter.hpp"
#include "kovane/util/terminal.hpp"

namespace kovane::util {

// The styled questions drawn on a terminal (plain line forms when standard
// input is not a terminal).
class TerminalPrompter : public Prompter {
 public:
  explicit TerminalPrompter(Terminal& terminal) : terminal_(terminal) {}

  std::string promptString(std::string_view message, std::string value, std::string_view defaultValue,
                           const Validator& validator) override;
  bool promptBool(std::string_view message, bool defaultValue) override;
  Selection select(std::string_view message, const std::vector<std::string>& options,
                   std::string_view defaultText, int pageSize) override;

 private:
  Terminal& terminal_;
};

}  // namespace kovane::util
