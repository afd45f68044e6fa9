#pragma once

#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::remote {

struct ListOptions {};

ListOptions parseListOptions(const command::ParsedCommand& parsed);
// Lists the added remotes on standard error, marking the one in use with "*".
void runList(context::Context& context, const ListOptions& options);
command::Command listCommand();

}  // namespace kovane::commands::remote
