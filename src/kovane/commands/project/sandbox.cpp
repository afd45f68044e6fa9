#include "kovane/commands/project/sandbox.hpp"

namespace kovane::commands::project {

SandboxOptions parseSandboxOptions(const cli::ParsedCommand& parsed) {
  SandboxOptions options;
  if (!parsed.args().empty()) options.sandbox = parsed.args().front();
  return options;
}

void runSandbox(context::Context&, const SandboxOptions&) {}

cli::Command sandboxCommand() {
  return {
      .name = "sandbox",
      .aliases = {"sbox", "sb"},
      .usage = "Set the default sandbox associated with the current project",
      .action = [](context::Context& context,
                   const cli::ParsedCommand& parsed) { runSandbox(context, parseSandboxOptions(parsed)); },
  };
}

}  // namespace kovane::commands::project
