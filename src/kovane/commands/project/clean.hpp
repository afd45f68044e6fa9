#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::project {

struct CleanOptions {
  std::string sandbox;
};

CleanOptions parseCleanOptions(const cli::ParsedCommand& parsed);
void runClean(context::Context& context, const CleanOptions& options);
cli::Command cleanCommand();

}  // namespace kovane::commands::project
