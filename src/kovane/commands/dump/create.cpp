#include "kovane/commands/dump/create.hpp"

#include "kovane/commands/remote/auth_flag.hpp"

namespace kovane::commands::dump {

CreateOptions parseCreateOptions(const cli::ParsedCommand& parsed) {
  CreateOptions options;
  options.name = parsed.text("d");
  options.skipVersions = parsed.text("skip-versions");
  options.maxVersionAge = parsed.text("max-version-age");
  options.maxVersions = parsed.text("max-versions");
  options.auth = parsed.text("auth");
  return options;
}

void runCreate(util::Context&, const CreateOptions&) {}

cli::Command createCommand() {
  return {
      .name = "create",
      .usage = "Export data from every repository.",
      .flags =
          {
              {.names = "d", .usage = "Dump name.", .kind = cli::Flag::Kind::Text},
              {.names = "skip-versions",
               .usage = "Don't dump version-history, only current versions included.",
               .kind = cli::Flag::Kind::Text},
              {.names = "max-version-age",
               .usage = "Max age of versions to include, in days, in addition to current version.",
               .kind = cli::Flag::Kind::Text},
              {.names = "max-versions",
               .usage = "Max number of versions to dump in addition to current version.",
               .kind = cli::Flag::Kind::Text},
              remote::authFlag(),
          },
      .action = [](util::Context& context,
                   const cli::ParsedCommand& parsed) { runCreate(context, parseCreateOptions(parsed)); },
  };
}

}  // namespace kovane::commands::dump
