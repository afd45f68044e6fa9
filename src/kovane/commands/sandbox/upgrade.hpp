#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"

namespace kovane::commands::sandbox {

struct UpgradeOptions {
  std::string version;
  std::string name;
};

UpgradeOptions parseUpgradeOptions(const cli::ParsedCommand& parsed);
void runUpgrade(util::Context& context, const UpgradeOptions& options);
cli::Command upgradeCommand();

}  // namespace kovane::commands::sandbox
