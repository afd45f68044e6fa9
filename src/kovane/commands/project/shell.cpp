#include "kovane/commands/project/shell.hpp"

namespace kovane::commands::project {

ShellOptions parseShellOptions(const cli::ParsedCommand&) { return {}; }

void runShell(context::Context&, const ShellOptions&) {}

cli::Command shellCommand() {
  return {
      .name = "shell",
      .usage = "Creates a new shell with project environment variables",
      .action = [](context::Context& context,
                   const cli::ParsedCommand& parsed) { runShell(context, parseShellOptions(parsed)); },
  };
}

}  // namespace kovane::commands::project
