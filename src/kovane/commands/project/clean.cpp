#include "kovane/commands/project/clean.hpp"

namespace kovane::commands::project {

CleanOptions parseCleanOptions(const cli::ParsedCommand& parsed) {
  CleanOptions options;
  if (!parsed.args().empty()) options.sandbox = parsed.args().front();
  return options;
}

void runClean(context::Context&, const CleanOptions&) {}

cli::Command cleanCommand() {
  return {
      .name = "clean",
      .usage = "Clean current project",
      .action = [](context::Context& context,
                   const cli::ParsedCommand& parsed) { runClean(context, parseCleanOptions(parsed)); },
      .argsHint = cli::ValueHint::SandboxName,
  };
}

}  // namespace kovane::commands::project
