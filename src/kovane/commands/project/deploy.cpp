#include "kovane/commands/project/deploy.hpp"

namespace kovane::commands::project {

DeployOptions parseDeployOptions(const cli::ParsedCommand& parsed) {
  DeployOptions options;
  if (!parsed.args().empty()) options.sandbox = parsed.args().front();
  return options;
}

void runDeploy(context::Context&, const DeployOptions&) {}

cli::Command deployCommand() {
  return {
      .name = "deploy",
      .usage = "Deploy current project to a sandbox",
      .action = [](context::Context& context,
                   const cli::ParsedCommand& parsed) { runDeploy(context, parseDeployOptions(parsed)); },
      .argsHint = cli::ValueHint::SandboxName,
  };
}

}  // namespace kovane::commands::project
