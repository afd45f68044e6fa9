#include "kovane/commands/snapshot/delete.hpp"

#include "kovane/commands/remote/auth_flag.hpp"

namespace kovane::commands::snapshot {

DeleteOptions parseDeleteOptions(const cli::ParsedCommand& parsed) {
  DeleteOptions options;
  options.before = parsed.text("before");
  options.snapshot = parsed.text("snapshot");
  options.auth = parsed.text("auth");
  return options;
}

void runDelete(util::Context&, const DeleteOptions&) {}

cli::Command deleteCommand() {
  return {
      .name = "delete",
      .aliases = {"del"},
      .usage = "Deletes snapshots, either before a given timestamp or by name.",
      .flags =
          {
              {.names = "before, b",
               .usage = "Delete snapshots before this timestamp",
               .kind = cli::Flag::Kind::Text},
              {.names = "snapshot, snap",
               .usage = "The name of the snapshot to delete",
               .kind = cli::Flag::Kind::Text},
              remote::authFlag(),
          },
      .action = [](util::Context& context,
                   const cli::ParsedCommand& parsed) { runDelete(context, parseDeleteOptions(parsed)); },
  };
}

}  // namespace kovane::commands::snapshot
