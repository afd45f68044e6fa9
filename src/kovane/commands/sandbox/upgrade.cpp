#include "kovane/commands/sandbox/upgrade.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "kovane/command/dry_run_flag.hpp"
#include "kovane/commands/sandbox/create.hpp"
#include "kovane/context/context.hpp"
#include "kovane/platform/os.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/store/distro.hpp"
#include "kovane/store/distro_name.hpp"
#include "kovane/store/distro_versions.hpp"
#include "kovane/store/running_sandbox.hpp"
#include "kovane/store/sandbox_backup.hpp"
#include "kovane/store/sandbox_creation.hpp"
#include "kovane/store/semantic_version.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/terminal/dry_run.hpp"

namespace kovane::commands::sandbox {
namespace {

constexpr std::string_view backupBeforeUpgradeVariable = "KOVANE_CLI_BACKUP_BEFORE_UPGRADE";

}  // namespace

UpgradeOptions parseUpgradeOptions(const context::Context& context, const command::ParsedCommand& parsed) {
  UpgradeOptions options;
  options.version = parsed.text("version");
  options.name = parsed.arg(0);
  options.dryRun = parsed.boolean("dry-run");
  options.distroFile = distroFileOf(context.paths, parsed);
  options.backup =
      parsed.boolean("backup") || !context.environment.value(backupBeforeUpgradeVariable).empty();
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

namespace {

void showUpgradePlan(context::Context& context, const store::Sandbox& sandbox, const std::string& distro,
                     const UpgradeOptions& options) {
  std::error_code error;
  const bool present = std::filesystem::is_directory(store::getDistroFolder(context, distro), error);
  const bool download = !present && options.distroFile.empty();
  nlohmann::json plan = {{"dryRun", true}, {"sandbox", sandbox.Name}, {"from", sandbox.Distro},
                         {"to", distro},   {"download", download},    {"backup", nullptr}};
  std::string text =
      fmt::format("Would upgrade sandbox '{}' from '{}' to '{}'\n", sandbox.Name, sandbox.Distro, distro);
  if (present) {
    text += fmt::format("Distro '{}' is present: no download is needed\n", distro);
  } else if (!options.distroFile.empty()) {
    plan["distroFile"] = options.distroFile.string();
    text += fmt::format("Distro '{}' is not present: it would be installed from '{}'\n", distro,
                        options.distroFile.string());
  } else {
    text += fmt::format("Distro '{}' is not present: the next start downloads it\n", distro);
  }
  if (options.backup) {
    const std::filesystem::path path = store::defaultBackupPath(context, sandbox.Name);
    plan["backup"] = path.string();
    text += fmt::format("Would back the sandbox up first to '{}'\n", path.string());
  }
  terminal::printPlan(context.terminal, context.environment, text, plan);
}

}  // namespace

void runUpgrade(context::Context& context, const UpgradeOptions& options) {
  if (options.dryRun) store::refuseCreationInDryRun(context);
  store::EnsuredSandbox ensured = store::EnsureSandboxExists(
      context, options.name, "No sandboxes found, do you want to create one?", "Select sandbox:", true,
      options.dryRun ? store::Creation::PlannedOnly : store::Creation::Allowed);
  if (!ensured.Picked) return;
  store::Sandbox sandbox = *ensured.Picked;
  const std::string version = options.distroFile.empty()
                                  ? store::ensureVersionCorrect(context, options.version)
                                  : store::distroFileVersion(options.distroFile, options.version);
  preventVersionDowngrade(sandbox, version);
  const std::string distro = store::formatDistroVersion(version, platform::GetCurrentOs(), true);
  if (options.dryRun) return showUpgradePlan(context, sandbox, distro, options);
  std::optional<std::filesystem::path> backup;
  if (options.backup) {
    if (store::readRecordedSandbox(context).record.Running == sandbox.Name) {
      throw platform::ProcessExit(
          1, fmt::format("Sandbox '{}' is running: stop it before an upgrade with a backup\n", sandbox.Name));
    }
    backup = store::defaultBackupPath(context, sandbox.Name);
    store::backupSandbox(context, sandbox.Name, *backup);
  }
  if (!options.distroFile.empty()) store::EnsureDistroExists(context, distro, options.distroFile);
  sandbox.Distro = distro;
  store::writeSandboxData(context, sandbox);
  if (backup) {
    context.err(fmt::format("Sandbox '{}' distro upgraded to '{}'; its backup is '{}'.\n", sandbox.Name,
                            sandbox.Distro, backup->string()));
  } else {
    context.err(fmt::format("Sandbox '{}' distro upgraded to '{}'.\n", sandbox.Name, sandbox.Distro));
  }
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
              command::dryRunFlag(),
              distroFileFlag(),
              {.names = "backup",
               .usage = "Back the sandbox up before upgrading it",
               .kind = command::Flag::Kind::Bool,
               .hidden = true,
               .description =
                   "Writes the backup that sandbox backup would write to its default path, after the "
                   "downgrade check and before the data file changes; the upgrade's message names "
                   "it. A sandbox recorded as running is refused, with status 1 and nothing "
                   "changed. A backup that fails ends the command before anything is changed."},
          },
      .action =
          [](context::Context& context, const command::ParsedCommand& parsed) {
            runUpgrade(context, parseUpgradeOptions(context, parsed));
          },
      .argsHint = command::ValueHint::SandboxName,
      .settings =
          {{.name = std::string(backupBeforeUpgradeVariable),
            .usage = "Set and not empty: every sandbox upgrade backs the sandbox up first, as with --backup",
            .whenUnset = "no backup unless --backup is given"}},
  };
}

}  // namespace kovane::commands::sandbox
