#include "kovane/commands/project/clean.hpp"

#include "kovane/commands/project/gradle_task.hpp"
#include "kovane/commands/project/sandbox_link.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::project {

CleanOptions parseCleanOptions(const command::ParsedCommand& parsed) {
  CleanOptions options;
  options.sandbox = sandboxArgument(parsed);
  return options;
}

void runClean(context::Context& context, const CleanOptions& options) {
  std::optional<ProjectTaskRun> run =
      runProjectTask(context, options.sandbox,
                     {"clean", "A sandbox is required to clean the project, do you want to create one?",
                      "Cleaning using sandbox"});
  if (run) endWithTaskStatus(run->status);
}

command::Command cleanCommand() {
  return {
      .name = "clean",
      .usage = "Clean current project",
      .needs = {command::Needs::ProjectFolder},
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runClean(context, parseCleanOptions(parsed)); },
      .argsHint = command::ValueHint::SandboxName,
  };
}

}  // namespace kovane::commands::project
