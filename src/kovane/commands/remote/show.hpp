#pragma once

#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::remote {

struct ShowOptions {
  std::string name{};
};

ShowOptions parseShowOptions(const command::ParsedCommand& parsed);
// Shows the remote (by default the one in use): its URL and whether and where a login is stored, never the
// password.
void runShow(context::Context& context, const ShowOptions& options);
command::Command showCommand();

}  // namespace kovane::commands::remote
