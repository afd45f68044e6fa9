#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"

namespace kovane::commands::repo {

struct ReplicasOptions {
  std::string auth;
  std::string replicas;
};

ReplicasOptions parseReplicasOptions(const cli::ParsedCommand& parsed);
void runReplicas(util::Context& context, const ReplicasOptions& options);
cli::Command replicasCommand();

}  // namespace kovane::commands::repo
