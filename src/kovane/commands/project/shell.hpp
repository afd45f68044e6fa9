#pragma once

#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::project {

// Empty, as the command takes no options.
struct ShellOptions {};

ShellOptions parseShellOptions(const command::ParsedCommand& parsed);
void runShell(context::Context& context, const ShellOptions& options);
command::Command shellCommand();

}  // namespace kovane::commands::project
