#include "kovane/commands/dump/load.hpp"

#include "kovane/commands/remote/auth_flag.hpp"

namespace kovane::commands::dump {

LoadOptions parseLoadOptions(const cli::ParsedCommand& parsed) {
  LoadOptions options;
  options.name = parsed.text("d");
  options.newAuth = parsed.text("new-auth");
  options.assumeYes = parsed.boolean("y");
  options.upgrade = parsed.boolean("upgrade");
  options.auth = parsed.text("auth");
  return options;
}

void runLoad(util::Context&, const LoadOptions&) {}

cli::Command loadCommand() {
  return {
      .name = "load",
      .usage = "Import data from a dump.",
      .flags =
          {
              {.names = "d", .usage = "Dump name", .kind = cli::Flag::Kind::Text},
              {.names = "new-auth, na",
               .usage = "Authentication token for basic authentication in a new dump (user:password)",
               .kind = cli::Flag::Kind::Text,
               .secret = true},
              {.names = "y",
               .usage = "assume “Yes” as answer to all prompts and run non-interactively",
               .kind = cli::Flag::Kind::Bool},
              {.names = "upgrade",
               .usage = "Upgrade the dump if necessary (default is false)",
               .kind = cli::Flag::Kind::Bool},
              remote::authFlag(),
          },
      .action = [](util::Context& context,
                   const cli::ParsedCommand& parsed) { runLoad(context, parseLoadOptions(parsed)); },
  };
}

}  // namespace kovane::commands::dump
