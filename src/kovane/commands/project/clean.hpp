#pragma once

#include <optional>
#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::project {

struct CleanOptions {
  std::optional<std::string> sandbox;  // the first positional argument, when given
};

CleanOptions parseCleanOptions(const command::ParsedCommand& parsed);
void runClean(context::Context& context, const CleanOptions& options);
command::Command cleanCommand();

}  // namespace kovane::commands::project
