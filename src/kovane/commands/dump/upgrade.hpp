#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"

namespace kovane::commands::dump {

struct UpgradeOptions {
  std::string name;
  std::string auth;
};

UpgradeOptions parseUpgradeOptions(const cli::ParsedCommand& parsed);
void runUpgrade(util::Context& context, const UpgradeOptions& options);
cli::Command upgradeCommand();

}  // namespace kovane::commands::dump
