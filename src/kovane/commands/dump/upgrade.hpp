#pragma once

#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"
#include "kovane/http/http_client.hpp"

namespace kovane::commands::dump {

struct UpgradeOptions {
  std::string name{};
  // Print the started task's id instead of following it.
  bool noWait = false;
  bool dryRun = false;
  std::string auth{};
};

// The request that starts the server task for the dump `name`.
http::HttpRequest createUpgradeRequest(context::Context& context, const UpgradeOptions& options,
                                       const std::string& name);
UpgradeOptions parseUpgradeOptions(const command::ParsedCommand& parsed);
void runUpgrade(context::Context& context, const UpgradeOptions& options);
command::Command upgradeCommand();

}  // namespace kovane::commands::dump
