#pragma once

#include <string>

#include "kovane/command/command.hpp"

namespace kovane::commands::task {

// The task id, the first argument; ends the process with status 1 when it is
// missing or cannot name a task ("." or "..").
std::string ensureTaskIdArg(const command::ParsedCommand& parsed);

}  // namespace kovane::commands::task
