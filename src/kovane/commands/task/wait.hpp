#pragma once

#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::task {

struct WaitOptions {
  std::string id{};
  std::string auth{};
};

WaitOptions parseWaitOptions(const command::ParsedCommand& parsed);
// Follows a task started earlier (`--no-wait`) behind the progress bar and
// reports its end as the command that started it does, with the task's result
// as the server gave it (object keys sorted).
void runWait(context::Context& context, const WaitOptions& options);
command::Command waitCommand();

}  // namespace kovane::commands::task
