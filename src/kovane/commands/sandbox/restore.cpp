#include "kovane/commands/sandbox/restore.hpp"

#include <fmt/format.h>

#include "kovane/context/context.hpp"
#include "kovane/files/current_folder.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/store/sandbox_backup.hpp"

namespace kovane::commands::sandbox {

RestoreOptions parseRestoreOptions(const command::ParsedCommand& parsed) {
  RestoreOptions options;
  options.archive = parsed.arg(0);
  options.name = parsed.arg(1);
  return options;
}

void runRestore(context::Context& context, const RestoreOptions& options) {
  if (options.archive.empty())
    throw platform::ProcessExit(1, "Give the backup to restore: sandbox restore FILE [NAME]\n");
  const std::string name = store::restoreSandbox(
      context, files::resolveFromCurrentFolder(context.paths, options.archive), options.name);
  context.err(fmt::format("Sandbox '{}' restored.\n", name));
}

command::Command restoreCommand() {
  return {
      .name = "restore",
      .usage = "Recreate a sandbox from a backup.",
      .action =
          [](context::Context& context, const command::ParsedCommand& parsed) {
            runRestore(context, parseRestoreOptions(parsed));
          },
      .argsUsage = "FILE [NAME]",
      .hidden = true,
      .description =
          "Recreates the sandbox of a backup written by sandbox backup, under NAME or the name it was "
          "backed up with. The archive is unpacked with every rule a distribution's archive is: "
          "nothing is written outside the sandbox, through a symbolic link, or past the sizes the "
          "archive declares, and set-ID bits are dropped. It is unpacked into a hidden temporary "
          "folder that is renamed into place when complete, so a failed or killed restore leaves no "
          "sandbox; an existing name is refused.",
  };
}

}  // namespace kovane::commands::sandbox
