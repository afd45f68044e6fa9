#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"
#include "kovane/util/http_client.hpp"

namespace kovane::commands::dump {

struct UpgradeOptions {
  std::string name{};
  std::string auth{};
};

// The request that starts the server task for the dump `name`.
util::HttpRequest createUpgradeRequest(util::Context& context, const UpgradeOptions& options,
                                       const std::string& name);
UpgradeOptions parseUpgradeOptions(const cli::ParsedCommand& parsed);
void runUpgrade(util::Context& context, const UpgradeOptions& options);
cli::Command upgradeCommand();

}  // namespace kovane::commands::dump
