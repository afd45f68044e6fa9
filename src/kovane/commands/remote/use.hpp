#pragma once

#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::remote {

struct UseOptions {
  std::string name{};
};

UseOptions parseUseOptions(const command::ParsedCommand& parsed);
// Makes the added remote the one the administration commands talk to.
void runUse(context::Context& context, const UseOptions& options);
command::Command useCommand();

}  // namespace kovane::commands::remote
