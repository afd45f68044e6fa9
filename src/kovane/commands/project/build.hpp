#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"

namespace kovane::commands::project {

struct BuildOptions {
  std::string sandbox;
};

BuildOptions parseBuildOptions(const cli::ParsedCommand& parsed);
void runBuild(util::Context& context, const BuildOptions& options);
cli::Command buildCommand();

}  // namespace kovane::commands::project
