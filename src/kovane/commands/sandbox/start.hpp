#pragma once

#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::sandbox {

struct StartOptions {
  bool detach = false;
  // Hidden: wait until the server answers.
  bool wait = false;
  std::string name;
};

StartOptions parseStartOptions(const command::ParsedCommand& parsed);
void runStart(context::Context& context, const StartOptions& options);
command::Command startCommand();

}  // namespace kovane::commands::sandbox
