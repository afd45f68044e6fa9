#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kovane/command/command.hpp"

namespace kovane::packaging {

// One flag word of a command as the completion offers it: "--auth" and "-a" are two.
struct CompletionFlag {
  std::string word{};
  std::string usage{};
  bool takesValue = false;
  command::ValueHint hint = command::ValueHint::None;
};

// What the completion scripts know of one command that is not a group: the
// words that name it ("sandbox delete", "sandbox del", "sandbox rm"), its flags
// with the added help flag, and what its first argument names. Hidden commands
// and flags are left out, as the tool's own completion output leaves them out.
struct CompletionLeaf {
  std::vector<std::string> keys{};
  std::vector<CompletionFlag> flags{};
  command::ValueHint argsHint = command::ValueHint::None;
};

std::vector<CompletionLeaf> completionLeaves(const command::Command& application);

// The tables as shell functions that the completion scripts call:
// `__kovane_leaf KEY` sets the leaf's flags, flag_usages, value_flags,
// hinted_flags ("--version=distro") and args_hint ("sandbox", "distro" or empty)
// and fails for a key that names no leaf; `__kovane_level_flags DEPTH` sets the
// flags and flag_usages of the top level (depth 0) or of a group. In bash and
// zsh they set the caller's variables; in fish, globals named __kovane_<name>.
std::string shellTables(const command::Command& application);
std::string fishTables(const command::Command& application);

// `text` with the line holding only `marker` replaced by `replacement`. Throws
// std::runtime_error when there is no such line.
std::string fillTemplate(std::string_view text, std::string_view marker, std::string_view replacement);

}  // namespace kovane::packaging
