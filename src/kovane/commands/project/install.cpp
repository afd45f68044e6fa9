#include "kovane/commands/project/install.hpp"

#include "kovane/commands/project/gradle_task.hpp"
#include "kovane/commands/project/jar_path.hpp"
#include "kovane/remote/install_from_file.hpp"

namespace kovane::commands::project {

InstallOptions parseInstallOptions(const command::ParsedCommand& parsed) {
  InstallOptions options;
  options.auth = parsed.text("auth");
  options.sandbox = sandboxArgument(parsed);
  return options;
}

void runInstall(context::Context& context, const InstallOptions& options) {
  // The archive is looked for whatever the build did: a failed or skipped
  // build installs the archive an earlier build left.
  buildProject(context, options.sandbox);
  remote::InstallFromFile(context, options.auth, findJarPath(context).string());
}

command::Command installCommand() {
  return {
      .name = "install",
      .aliases = {"i"},
      .usage = "Build current project and install it to Kovane Zolt",
      .needs = {command::Needs::Remote, command::Needs::ProjectFolder},
      .action =
          [](context::Context& context, const command::ParsedCommand& parsed) {
            runInstall(context, parseInstallOptions(parsed));
          },
      .argsHint = command::ValueHint::SandboxName,
  };
}

}  // namespace kovane::commands::project
