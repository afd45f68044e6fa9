#pragma once

#include <optional>
#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::project {

struct DeployOptions {
  std::optional<std::string> sandbox;  // the first positional argument, when given
};

DeployOptions parseDeployOptions(const command::ParsedCommand& parsed);
void runDeploy(context::Context& context, const DeployOptions& options);
command::Command deployCommand();

}  // namespace kovane::commands::project
