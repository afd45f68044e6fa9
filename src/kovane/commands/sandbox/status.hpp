#pragma once

#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::sandbox {

struct StatusOptions {
  std::string name;
};

StatusOptions parseStatusOptions(const command::ParsedCommand& parsed);
// Reports the recorded sandbox, or the named one: its state, process, ports
// and home. Ends with status 0 when it runs, 3 when it does not, 1 on an error.
void runStatus(context::Context& context, const StatusOptions& options);
command::Command statusCommand();

}  // namespace kovane::commands::sandbox
