#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"

namespace kovane::commands::sandbox {

struct StartOptions {
  bool detach = false;
  std::string name;
};

StartOptions parseStartOptions(const cli::ParsedCommand& parsed);
void runStart(util::Context& context, const StartOptions& options);
cli::Command startCommand();

}  // namespace kovane::commands::sandbox
