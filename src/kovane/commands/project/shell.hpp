/*
 * Declares the shell subcommand, split into parsing, running and the command object like its
 * sibling.
 */
#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::project {

// Empty, as the command takes no options.
struct ShellOptions {};

ShellOptions parseShellOptions(const cli::ParsedCommand& parsed);
void runShell(context::Context& context, const ShellOptions& options);
cli::Command shellCommand();

}  // namespace kovane::commands::project
