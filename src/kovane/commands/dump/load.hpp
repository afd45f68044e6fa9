#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"
#include "kovane/util/http_client.hpp"

namespace kovane::commands::dump {

struct LoadOptions {
  std::string name{};
  std::string newAuth{};
  bool assumeYes = false;
  bool upgrade = false;
  std::string auth{};
};

// The request that starts the server task for the dump `name`.
util::HttpRequest createLoadRequest(util::Context& context, const LoadOptions& options,
                                    const std::string& name);
LoadOptions parseLoadOptions(const cli::ParsedCommand& parsed);
void runLoad(util::Context& context, const LoadOptions& options);
cli::Command loadCommand();

}  // namespace kovane::commands::dump
