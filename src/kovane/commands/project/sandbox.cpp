#include "kovane/commands/project/sandbox.hpp"

#include <fmt/format.h>

#include "kovane/commands/project/gradle_task.hpp"
#include "kovane/commands/project/project_data.hpp"
#include "kovane/context/context.hpp"
#include "kovane/store/sandbox_creation.hpp"

namespace kovane::commands::project {

SandboxOptions parseSandboxOptions(const command::ParsedCommand& parsed) {
  SandboxOptions options;
  options.sandbox = sandboxArgument(parsed);
  return options;
}

void runSandbox(context::Context& context, const SandboxOptions& options) {
  const std::filesystem::path folder = context.paths.currentFolder();
  store::EnsuredSandbox ensured = store::EnsureSandboxExists(
      context, options.sandbox.value_or(std::string{}), "No sandboxes found, do you want to create one?",
      "Select sandbox to use as default for this project:", true);
  if (!ensured.Picked) return;
  writeProjectData(ProjectData{ensured.Picked->Name}, folder);
  context.err(fmt::format("\nSandbox '{}' set as default.\n", ensured.Picked->Name));
}

command::Command sandboxCommand() {
  return {
      .name = "sandbox",
      .aliases = {"sbox", "sb"},
      .usage = "Set the default sandbox associated with the current project",
      .needs = {command::Needs::ProjectFolder},
      .action =
          [](context::Context& context, const command::ParsedCommand& parsed) {
            runSandbox(context, parseSandboxOptions(parsed));
          },
      .argsHint = command::ValueHint::SandboxName,
  };
}

}  // namespace kovane::commands::project
