#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::project {

struct BuildOptions {
  std::string sandbox;
};

BuildOptions parseBuildOptions(const cli::ParsedCommand& parsed);
void runBuild(context::Context& context, const BuildOptions& options);
cli::Command buildCommand();

}  // namespace kovane::commands::project
