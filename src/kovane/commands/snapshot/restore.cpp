#include "kovane/commands/snapshot/restore.hpp"

#include "kovane/commands/remote/auth_flag.hpp"

namespace kovane::commands::snapshot {

RestoreOptions parseRestoreOptions(const cli::ParsedCommand& parsed) {
  RestoreOptions options;
  options.repo = parsed.text("repo");
  options.snapshot = parsed.text("snapshot");
  options.auth = parsed.text("auth");
  return options;
}

void runRestore(util::Context&, const RestoreOptions&) {}

cli::Command restoreCommand() {
  return {
      .name = "restore",
      .usage = "Restores a snapshot of a previous state of the repository.",
      .flags =
          {
              {.names = "repo, r",
               .usage = "The name of the repository to restore",
               .kind = cli::Flag::Kind::Text},
              {.names = "snapshot, snap",
               .usage = "The name of the snapshot to restore",
               .kind = cli::Flag::Kind::Text},
              remote::authFlag(),
          },
      .action = [](util::Context& context,
                   const cli::ParsedCommand& parsed) { runRestore(context, parseRestoreOptions(parsed)); },
  };
}

}  // namespace kovane::commands::snapshot
