/*
 * Declares the build command in three steps: the parser fills the options, the runner acts on
 * them, and the command object joins both.
 */
#pragma once

#include <optional>
#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::project {

struct BuildOptions {
  std::optional<std::string> sandbox;  // the first positional argument, when given
};

BuildOptions parseBuildOptions(const cli::ParsedCommand& parsed);
void runBuild(context::Context& context, const BuildOptions& options);
cli::Command buildCommand();

}  // namespace kovane::commands::project
