/*
 * Declares the clean command, whose parsed options carry at most a sandbox name from the command
 * line to the runner.
 */
#pragma once

#include <optional>
#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::project {

struct CleanOptions {
  std::optional<std::string> sandbox;  // the first positional argument, when given
};

CleanOptions parseCleanOptions(const cli::ParsedCommand& parsed);
void runClean(context::Context& context, const CleanOptions& options);
cli::Command cleanCommand();

}  // namespace kovane::commands::project
