#pragma once

#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::sandbox {

struct StopOptions {};

StopOptions parseStopOptions(const command::ParsedCommand& parsed);
void runStop(context::Context& context, const StopOptions& options);
command::Command stopCommand();

}  // namespace kovane::commands::sandbox
