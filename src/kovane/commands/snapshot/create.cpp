#include "kovane/commands/snapshot/create.hpp"

#include "kovane/commands/remote/auth_flag.hpp"

namespace kovane::commands::snapshot {

CreateOptions parseCreateOptions(const cli::ParsedCommand& parsed) {
  CreateOptions options;
  options.repo = parsed.text("repo");
  options.auth = parsed.text("auth");
  return options;
}

void runCreate(util::Context&, const CreateOptions&) {}

cli::Command createCommand() {
  return {
      .name = "create",
      .usage = "Stores a snapshot of the current state of the repository.",
      .flags =
          {
              {.names = "repo, r",
               .usage = "The name of the repository to snapshot",
               .kind = cli::Flag::Kind::Text},
              remote::authFlag(),
          },
      .action = [](util::Context& context,
                   const cli::ParsedCommand& parsed) { runCreate(context, parseCreateOptions(parsed)); },
  };
}

}  // namespace kovane::commands::snapshot
