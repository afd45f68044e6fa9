/*
 * Builds the hidden `backup` command, which writes one sandbox to a ZIP archive. The action parses
 * the options, settles which sandbox is meant, checks whether it is the running one, works out the
 * archive's path and leaves the copying to the store. Those checks come before the archive is
 * begun, so a refusal for a running sandbox leaves no file behind.
 */
#include "kovane/commands/sandbox/backup.hpp"

#include <fmt/format.h>

#include "kovane/context/context.hpp"
#include "kovane/files/current_folder.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/store/running_sandbox.hpp"
#include "kovane/store/sandbox_backup.hpp"
#include "kovane/store/sandbox_creation.hpp"
#include "kovane/terminal/console.hpp"

namespace kovane::commands::sandbox {

BackupOptions parseBackupOptions(const command::ParsedCommand& parsed) {
  BackupOptions options;
  options.name = parsed.arg(0);
  options.output = parsed.text("output");
  options.running = parsed.boolean("running");
  return options;
}

void runBackup(context::Context& context, const BackupOptions& options) {
  store::EnsuredSandbox ensured =
      store::EnsureSandboxExists(context, options.name, "No sandboxes found, do you want to create one?",
                                 "Select sandbox to back up:", true);
  // Without a picked sandbox there is nothing to back up, and the command ends without an error.
  if (!ensured.Picked) return;
  // A reference into ensured, which therefore has to live until the last use of name.
  const std::string& name = ensured.Picked->Name;
  // The record names one running sandbox, so a backup of another one goes ahead without --running.
  if (store::readRecordedSandbox(context).record.Running == name) {
    // Without the flag the command exits with status 1. With it, the user is still warned and the
    // copy goes on.
    if (!options.running) {
      throw platform::ProcessExit(
          1, fmt::format("Sandbox '{}' is running: stop it first, or give --running for a copy that may be "
                         "inconsistent\n",
                         name));
    }
    terminal::Warn(context.terminal, "the copy may be inconsistent",
                   fmt::format("Sandbox '{}' is running:", name));
  }
  // An empty output option selects the default path. A given one is resolved from the current
  // folder, so a relative path lands where the user is working.
  const std::filesystem::path output = options.output.empty()
                                           ? store::defaultBackupPath(context, name)
                                           : files::resolveFromCurrentFolder(context.paths, options.output);
  store::backupSandbox(context, name, output);
  // Reached once backupSandbox has returned, so a backup that throws is not reported as done. The
  // full path is shown because the user may not have chosen it.
  context.err(fmt::format("Sandbox '{}' backed up to '{}'.\n", name, output.string()));
}

command::Command backupCommand() {
  return {
      .name = "backup",
      .usage = "Write a sandbox's data file and home to one ZIP archive.",
      .flags =
          {
              {.names = "output, o",
               .usage = "The archive to write (default: ~/.kovane/backups/<name>-<UTC time>.zip).",
               .kind = command::Flag::Kind::Text},
              {.names = "running",
               .usage = "Back up a running sandbox; the copy may be inconsistent.",
               .kind = command::Flag::Kind::Bool},
          },
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runBackup(context, parseBackupOptions(parsed)); },
      .argsUsage = "NAME",
      .hidden = true,
      .argsHint = command::ValueHint::SandboxName,
      .description =
          "Writes one ZIP archive of the sandbox NAME: its data file and its server home, with "
          "permission bits and symbolic links kept, under a top folder of the sandbox's name. A "
          "progress bar follows the bytes of its files. A running sandbox is refused unless "
          "--running is given. The archive replaces the file --output names atomically.",
  };
}

}  // namespace kovane::commands::sandbox
