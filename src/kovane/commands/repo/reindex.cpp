#include "kovane/commands/repo/reindex.hpp"

#include "kovane/commands/remote/auth_flag.hpp"

namespace kovane::commands::repo {

ReindexOptions parseReindexOptions(const cli::ParsedCommand& parsed) {
  ReindexOptions options;
  options.branches = parsed.text("b");
  options.repo = parsed.text("r");
  options.initialize = parsed.boolean("i");
  options.auth = parsed.text("auth");
  return options;
}

void runReindex(util::Context&, const ReindexOptions&) {}

cli::Command reindexCommand() {
  return {
      .name = "reindex",
      .usage = "Reindex content in search indices for the given repository and branches.",
      .flags =
          {
              {.names = "b",
               .usage = "A comma-separated list of branches to be reindexed.",
               .kind = cli::Flag::Kind::Text},
              {.names = "r",
               .usage = "The name of the repository to reindex.",
               .kind = cli::Flag::Kind::Text},
              {.names = "i",
               .usage = "If true, the indices will be deleted before recreated.",
               .kind = cli::Flag::Kind::Bool},
              remote::authFlag(),
          },
      .action = [](util::Context& context,
                   const cli::ParsedCommand& parsed) { runReindex(context, parseReindexOptions(parsed)); },
  };
}

}  // namespace kovane::commands::repo
