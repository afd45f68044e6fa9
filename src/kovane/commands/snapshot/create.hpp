#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"

namespace kovane::commands::snapshot {

struct CreateOptions {
  std::string repo;
  std::string auth;
};

CreateOptions parseCreateOptions(const cli::ParsedCommand& parsed);
void runCreate(util::Context& context, const CreateOptions& options);
cli::Command createCommand();

}  // namespace kovane::commands::snapshot
