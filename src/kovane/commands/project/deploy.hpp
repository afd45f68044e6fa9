/*
 * Declares the deploy command's interface: parsed arguments become a DeployOptions, a run takes
 * those options with the context, and deployCommand returns the command's description.
 */
#pragma once

#include <optional>
#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::project {

struct DeployOptions {
  std::optional<std::string> sandbox;  // the first positional argument, when given
};

DeployOptions parseDeployOptions(const cli::ParsedCommand& parsed);
void runDeploy(context::Context& context, const DeployOptions& options);
cli::Command deployCommand();

}  // namespace kovane::commands::project
