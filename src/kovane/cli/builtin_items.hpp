#pragma once

#include "kovane/command/command.hpp"

namespace kovane::cli {

// What the command-line machinery adds to every level of the tree.
command::Command helpCommand();
command::Flag helpFlag();
command::Flag versionFlag();

// The word that, as the very last word of a command line, asks for completions.
inline constexpr std::string_view completionWord = "--generate-bash-completion";

}  // namespace kovane::cli
