#pragma once

#include <optional>
#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::project {

struct WatchOptions {
  std::optional<std::string> sandbox;  // the first positional argument, when given
};

WatchOptions parseWatchOptions(const command::ParsedCommand& parsed);
// Deploys the project once, then again after every change below its folder
// (300 ms after the last of a burst, one run at a time), until Ctrl+C.
void runWatch(context::Context& context, const WatchOptions& options);
command::Command watchCommand();

}  // namespace kovane::commands::project
