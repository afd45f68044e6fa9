#pragma once

#include <optional>
#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::project {

struct BuildOptions {
  std::optional<std::string> sandbox;  // the first positional argument, when given
};

BuildOptions parseBuildOptions(const command::ParsedCommand& parsed);
void runBuild(context::Context& context, const BuildOptions& options);
command::Command buildCommand();

}  // namespace kovane::commands::project
