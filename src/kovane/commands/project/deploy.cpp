#include "kovane/commands/project/deploy.hpp"

#include <fmt/format.h>

#include "kovane/commands/project/gradle_task.hpp"
#include "kovane/commands/project/sandbox_link.hpp"
#include "kovane/commands/project/sandbox_start_offer.hpp"
#include "kovane/context/context.hpp"
#include "kovane/store/server_wait.hpp"

namespace kovane::commands::project {

DeployOptions parseDeployOptions(const command::ParsedCommand& parsed) {
  DeployOptions options;
  options.sandbox = sandboxArgument(parsed);
  return options;
}

void runDeploy(context::Context& context, const DeployOptions& options) {
  std::optional<store::StartWait> wait;
  std::optional<ProjectTaskRun> run =
      runProjectTask(context, options.sandbox,
                     {"deploy", "A sandbox is required to deploy the project, do you want to create one?",
                      "Deploying to sandbox"},
                     // Read before the task runs, so that a mistyped limit stops the command first.
                     [&] { wait = store::startWaitFor(context, false); });
  if (!run) return;
  const std::string& name = run->data.Sandbox;
  // A failed deployment still offers the start; the command then ends with the task's status.
  const int status = run->status;

  offerToStartSandbox(context, name, fmt::format("\nDo you want to start sandbox '{}'?", name), false, wait);
  endWithTaskStatus(status);
}

command::Command deployCommand() {
  return {
      .name = "deploy",
      .usage = "Deploy current project to a sandbox",
      .needs = {command::Needs::ProjectFolder},
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runDeploy(context, parseDeployOptions(parsed)); },
      .argsHint = command::ValueHint::SandboxName,
      .settings = {store::startWaitSetting()},
  };
}

}  // namespace kovane::commands::project
