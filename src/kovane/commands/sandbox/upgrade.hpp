#pragma once

#include <filesystem>
#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"
#include "kovane/store/store.hpp"

namespace kovane::commands::sandbox {

struct UpgradeOptions {
  std::string version;
  std::string name;
  // Back the sandbox up before its data file changes (--backup, or
  // KOVANE_CLI_BACKUP_BEFORE_UPGRADE set and not empty).
  bool backup = false;
  bool dryRun = false;
  std::filesystem::path distroFile;  // the hidden --distro-file: installed before the data file changes
};

UpgradeOptions parseUpgradeOptions(const context::Context& context, const command::ParsedCommand& parsed);
void runUpgrade(context::Context& context, const UpgradeOptions& options);
command::Command upgradeCommand();

// Ends the command with status 0 when the sandbox's distribution is newer than
// `version`, with status 1 when either version does not parse.
void preventVersionDowngrade(const store::Sandbox& sandbox, const std::string& version);

}  // namespace kovane::commands::sandbox
