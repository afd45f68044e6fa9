#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"

namespace kovane::commands::project {

struct ShellOptions {};

ShellOptions parseShellOptions(const cli::ParsedCommand& parsed);
void runShell(util::Context& context, const ShellOptions& options);
cli::Command shellCommand();

}  // namespace kovane::commands::project
