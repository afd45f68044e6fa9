#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::project {

struct DeployOptions {
  std::string sandbox;
};

DeployOptions parseDeployOptions(const cli::ParsedCommand& parsed);
void runDeploy(context::Context& context, const DeployOptions& options);
cli::Command deployCommand();

}  // namespace kovane::commands::project
