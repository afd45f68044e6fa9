#include "kovane/commands/export/create.hpp"

#include "kovane/commands/remote/auth_flag.hpp"

namespace kovane::commands::export_ {

CreateOptions parseCreateOptions(const cli::ParsedCommand& parsed) {
  CreateOptions options;
  options.name = parsed.text("t");
  options.path = parsed.text("path");
  options.skipIds = parsed.boolean("skip-ids");
  options.skipVersions = parsed.boolean("skip-versions");
  options.dry = parsed.boolean("dry");
  options.auth = parsed.text("auth");
  return options;
}

void runCreate(util::Context&, const CreateOptions&) {}

cli::Command createCommand() {
  return {
      .name = "create",
      .usage = "Export data from a given repository, branch and content path.",
      .flags =
          {
              {.names = "t", .usage = "Target name to save export.", .kind = cli::Flag::Kind::Text},
              {.names = "path",
               .usage = "Path of data to export. Format: <repo-name>:<branch-name>:<node-path> e.g. "
                        "'cms-repo:draft:/'",
               .kind = cli::Flag::Kind::Text},
              {.names = "skip-ids",
               .usage = "Flag to skip ids in data when exporting.",
               .kind = cli::Flag::Kind::Bool},
              {.names = "skip-versions",
               .usage = "Flag to skip versions in data when exporting.",
               .kind = cli::Flag::Kind::Bool},
              {.names = "dry",
               .usage = "Show the result without making actual changes.",
               .kind = cli::Flag::Kind::Bool},
              remote::authFlag(),
          },
      .action = [](util::Context& context,
                   const cli::ParsedCommand& parsed) { runCreate(context, parseCreateOptions(parsed)); },
  };
}

}  // namespace kovane::commands::export_
