#include "kovane/commands/project/install.hpp"

#include "kovane/remote/auth_flag.hpp"

namespace kovane::commands::project {

InstallOptions parseInstallOptions(const cli::ParsedCommand& parsed) {
  InstallOptions options;
  options.auth = parsed.text("auth");
  if (!parsed.args().empty()) options.sandbox = parsed.args().front();
  return options;
}

void runInstall(context::Context&, const InstallOptions&) {}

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
