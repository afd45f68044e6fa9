#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"

namespace kovane::commands::snapshot {

struct DeleteOptions {
  std::string before;
  std::string snapshot;
  std::string auth;
};

DeleteOptions parseDeleteOptions(const cli::ParsedCommand& parsed);
void runDelete(util::Context& context, const DeleteOptions& options);
cli::Command deleteCommand();

}  // namespace kovane::commands::snapshot
