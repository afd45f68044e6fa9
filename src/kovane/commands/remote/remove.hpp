#pragma once

#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::remote {

struct RemoveOptions {
  std::string name{};
};

RemoveOptions parseRemoveOptions(const command::ParsedCommand& parsed);
// Removes the remote and its stored login.
void runRemove(context::Context& context, const RemoveOptions& options);
command::Command removeCommand();

}  // namespace kovane::commands::remote
