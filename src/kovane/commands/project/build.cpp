#include "kovane/commands/project/build.hpp"

#include "kovane/commands/project/gradle_task.hpp"

namespace kovane::commands::project {

BuildOptions parseBuildOptions(const command::ParsedCommand& parsed) {
  BuildOptions options;
  options.sandbox = sandboxArgument(parsed);
  return options;
}

void runBuild(context::Context& context, const BuildOptions& options) {
  // The condition tests whether there is a status, not its value, so 0 is passed on too; without
  // one the command simply returns.
  if (std::optional<int> status = buildProject(context, options.sandbox)) endWithTaskStatus(*status);
}

command::Command buildCommand() {
  return {
      .name = "build",
      .usage = "Build current project",
      .needs = {command::Needs::ProjectFolder},
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runBuild(context, parseBuildOptions(parsed)); },
      .argsHint = command::ValueHint::SandboxName,
  };
}

}  // namespace kovane::commands::project
