/*
 * Builds the current project and installs the archive found in its build folder. The action parses
 * the arguments into InstallOptions and hands them to runInstall, which calls buildProject,
 * findJarPath and InstallFromFile in that order.
 */
#include "kovane/commands/project/install.hpp"

#include "kovane/commands/app/install_from_file.hpp"
#include "kovane/commands/project/gradle_task.hpp"
#include "kovane/commands/project/jar_path.hpp"
#include "kovane/remote/auth_flag.hpp"

namespace kovane::commands::project {

InstallOptions parseInstallOptions(const cli::ParsedCommand& parsed) {
  InstallOptions options;
  options.auth = parsed.text("auth");
  // Without an argument sandbox stays empty, and the project's own link decides.
  if (!parsed.args().empty()) options.sandbox = parsed.args().front();
  return options;
}

void runInstall(context::Context& context, const InstallOptions& options) {
  // The archive is looked for whatever the build did: a failed or skipped
  // build installs the archive an earlier build left.
  buildProject(context, options.sandbox);
  // findJarPath ends the process when there is no archive, so the install is then never reached. A
  // wrapper that cannot be started has already ended it during the build.
  app::InstallFromFile(context, options.auth, findJarPath(context).string());
}

cli::Command installCommand() {
  return {
      .name = "install",
      .aliases = {"i"},
      .usage = "Build current project and install it to Kovane Zolt",
      .flags =
          {
              remote::authFlag(),
          },
      .action = [](context::Context& context,
                   const cli::ParsedCommand& parsed) { runInstall(context, parseInstallOptions(parsed)); },
      .argsHint = cli::ValueHint::SandboxName,
  };
}

}  // namespace kovane::commands::project
