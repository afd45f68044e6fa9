#pragma once

#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::task {

struct StatusOptions {
  std::string id{};
  std::string auth{};
};

StatusOptions parseStatusOptions(const command::ParsedCommand& parsed);
// Prints the task's record once, as every answer record is printed.
void runStatus(context::Context& context, const StatusOptions& options);
command::Command statusCommand();

}  // namespace kovane::commands::task
