/*
 * Declares the repository listing command, with its options, parsing and run step.
 */
#pragma once

#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::repo {

struct ListOptions {
  // The text of the `auth` flag, unchecked.
  std::string auth{};
};

ListOptions parseListOptions(const command::ParsedCommand& parsed);
void runList(context::Context& context, const ListOptions& options);
command::Command listCommand();

}  // namespace kovane::commands::repo
