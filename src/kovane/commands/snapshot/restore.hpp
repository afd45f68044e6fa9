#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"

namespace kovane::commands::snapshot {

struct RestoreOptions {
  std::string repo;
  std::string snapshot;
  std::string auth;
};

RestoreOptions parseRestoreOptions(const cli::ParsedCommand& parsed);
void runRestore(util::Context& context, const RestoreOptions& options);
cli::Command restoreCommand();

}  // namespace kovane::commands::snapshot
