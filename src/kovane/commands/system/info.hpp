#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"

namespace kovane::commands::system {

struct InfoOptions {
  std::string auth;
};

InfoOptions parseInfoOptions(const cli::ParsedCommand& parsed);
void runInfo(util::Context& context, const InfoOptions& options);
cli::Command infoCommand();

}  // namespace kovane::commands::system
