#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::sandbox {

struct UpgradeOptions {
  std::string version;
  std::string name;
};

UpgradeOptions parseUpgradeOptions(const cli::ParsedCommand& parsed);
void runUpgrade(context::Context& context, const UpgradeOptions& options);
cli::Command upgradeCommand();

}  // namespace kovane::commands::sandbox
