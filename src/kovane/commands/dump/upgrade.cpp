#include "kovane/commands/dump/upgrade.hpp"

#include "kovane/commands/remote/auth_flag.hpp"

namespace kovane::commands::dump {

UpgradeOptions parseUpgradeOptions(const cli::ParsedCommand& parsed) {
  UpgradeOptions options;
  options.name = parsed.text("d");
  options.auth = parsed.text("auth");
  return options;
}

void runUpgrade(util::Context&, const UpgradeOptions&) {}

cli::Command upgradeCommand() {
  return {
      .name = "upgrade",
      .aliases = {"up"},
      .usage = "Upgrade a dump.",
      .flags =
          {
              {.names = "d", .usage = "Dump name.", .kind = cli::Flag::Kind::Text},
              remote::authFlag(),
          },
      .action = [](util::Context& context,
                   const cli::ParsedCommand& parsed) { runUpgrade(context, parseUpgradeOptions(parsed)); },
  };
}

}  // namespace kovane::commands::dump
