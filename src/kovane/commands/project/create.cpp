#include "kovane/commands/project/create.hpp"

namespace kovane::commands::project {

CreateOptions parseCreateOptions(const cli::ParsedCommand& parsed) {
  CreateOptions options;
  options.auth = parsed.text("auth");
  options.branch = parsed.text("branch");
  options.checkout = parsed.text("checkout");
  options.destination = parsed.text("destination");
  options.repository = parsed.text("repository");
  options.version = parsed.text("version");
  options.name = parsed.arg(0);
  return options;
}

void runCreate(context::Context&, const CreateOptions&) {}

cli::Command createCommand() {
  return {
      .name = "create",
      .usage = "Create new project",
      .flags =
          {
              {.names = "auth, a",
               .usage = "Authentication token for basic authentication (user:password).",
               .kind = cli::Flag::Kind::Text,
               .secret = true},
              {.names = "branch, b", .usage = "Branch to checkout.", .kind = cli::Flag::Kind::Text},
              {.names = "checkout, c", .usage = "Commit hash to checkout.", .kind = cli::Flag::Kind::Text},
              {.names = "destination, dest, d", .usage = "Destination path.", .kind = cli::Flag::Kind::Text},
              {.names = "repository, repo, r",
               .usage = "Repository path. Format: <kovane repo> or <organisation>/<repo> or <full repo url>",
               .kind = cli::Flag::Kind::Text},
              {.names = "version, ver, v",
               .usage = "Version number. Format: 1.0.0-SNAPSHOT",
               .kind = cli::Flag::Kind::Text},
          },
      .action = [](context::Context& context,
                   const cli::ParsedCommand& parsed) { runCreate(context, parseCreateOptions(parsed)); },
  };
}

}  // namespace kovane::commands::project
