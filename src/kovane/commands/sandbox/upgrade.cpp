#include "kovane/commands/sandbox/upgrade.hpp"

#include <fmt/format.h>

#include "kovane/context/context.hpp"
#include "kovane/platform/os.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/store/distro_name.hpp"
#include "kovane/store/distro_versions.hpp"
#include "kovane/store/sandbox_creation.hpp"
#include "kovane/store/semantic_version.hpp"
#include "kovane/terminal/console.hpp"

namespace kovane::commands::sandbox {

UpgradeOptions parseUpgradeOptions(const command::ParsedCommand& parsed) {
  UpgradeOptions options;
  options.version = parsed.text("version");
  options.name = parsed.arg(0);
  return options;
}

void preventVersionDowngrade(const store::Sandbox& sandbox, const std::string& version) {
  auto current = store::parseSemanticVersion(store::parseDistroVersion(sandbox.Distro, true));
  if (!current) {
    terminal::Fatal(store::invalidSemanticVersion,
                    fmt::format("Could not parse sandbox distro version from: {}", sandbox.Distro));
  }
  auto wanted = store::parseSemanticVersion(version);
  if (!wanted) {
    terminal::Fatal(store::invalidSemanticVersion,
                    fmt::format("Could not parse new distro version from: {}", version));
  }
  if (store::comparePrecedence(*current, *wanted) > 0) {
    throw platform::ProcessExit(
        0, fmt::format("Sandbox '{}' already has newer distro version: {}\n", sandbox.Name, sandbox.Distro));
  }
}

void runUpgrade(context::Context& context, const UpgradeOptions& options) {
  store::EnsuredSandbox ensured = store::EnsureSandboxExists(
      context, options.name, "No sandboxes found, do you want to create one?", "Select sandbox:", true);
  if (!ensured.Picked) return;
  store::Sandbox sandbox = *ensured.Picked;
  const std::string version = store::ensureVersionCorrect(context, options.version);
  preventVersionDowngrade(sandbox, version);
  sandbox.Distro = store::formatDistroVersion(version, platform::GetCurrentOs(), true);
  store::writeSandboxData(context, sandbox);
  context.err(fmt::format("Sandbox '{}' distro upgraded to '{}'.\n", sandbox.Name, sandbox.Distro));
}

command::Command upgradeCommand() {
  return {
      .name = "upgrade",
      .aliases = {"up"},
      .usage = "Upgrades the distribution version.",
      .flags =
          {
              {.names = "version, v",
               .usage = "Distro version to upgrade to.",
               .kind = command::Flag::Kind::Text,
               .valueHint = command::ValueHint::DistroVersion},
          },
      .action =
          [](context::Context& context, const command::ParsedCommand& parsed) {
            runUpgrade(context, parseUpgradeOptions(parsed));
          },
      .argsHint = command::ValueHint::SandboxName,
  };
}

}  // namespace kovane::commands::sandbox
