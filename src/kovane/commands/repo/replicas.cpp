#include "kovane/commands/repo/replicas.hpp"

#include "kovane/commands/remote/auth_flag.hpp"

namespace kovane::commands::repo {

ReplicasOptions parseReplicasOptions(const cli::ParsedCommand& parsed) {
  ReplicasOptions options;
  options.auth = parsed.text("auth");
  options.replicas = parsed.arg(0);
  return options;
}

void runReplicas(util::Context&, const ReplicasOptions&) {}

cli::Command replicasCommand() {
  return {
      .name = "replicas",
      .usage = "Set the number of replicas in the cluster.",
      .flags =
          {
              remote::authFlag(),
          },
      .action = [](util::Context& context,
                   const cli::ParsedCommand& parsed) { runReplicas(context, parseReplicasOptions(parsed)); },
  };
}

}  // namespace kovane::commands::repo
