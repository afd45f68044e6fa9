#pragma once

#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"
#include "kovane/http/http_client.hpp"

namespace kovane::commands::dump {

struct LoadOptions {
  std::string name{};
  std::string newAuth{};
  bool assumeYes = false;
  bool upgrade = false;
  // Print the started task's id instead of following it.
  bool noWait = false;
  bool dryRun = false;
  std::string auth{};
};

// The request that starts the server task for the dump `name`.
http::HttpRequest createLoadRequest(context::Context& context, const LoadOptions& options,
                                    const std::string& name);
LoadOptions parseLoadOptions(const command::ParsedCommand& parsed);
void runLoad(context::Context& context, const LoadOptions& options);
command::Command loadCommand();

}  // namespace kovane::commands::dump
