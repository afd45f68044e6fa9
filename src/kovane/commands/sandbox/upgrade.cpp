#include "kovane/commands/sandbox/upgrade.hpp"

namespace kovane::commands::sandbox {

UpgradeOptions parseUpgradeOptions(const cli::ParsedCommand& parsed) {
  UpgradeOptions options;
  options.version = parsed.text("version");
  options.name = parsed.arg(0);
  return options;
}

void runUpgrade(context::Context&, const UpgradeOptions&) {}

cli::Command upgradeCommand() {
  return {
      .name = "upgrade",
      .aliases = {"up"},
      .usage = "Upgrades the distribution version.",
      .flags =
          {
              {.names = "version, v",
               .usage = "Distro version to upgrade to.",
               .kind = cli::Flag::Kind::Text},
          },
      .action = [](context::Context& context,
                   const cli::ParsedCommand& parsed) { runUpgrade(context, parseUpgradeOptions(parsed)); },
  };
}

}  // namespace kovane::commands::sandbox
