#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::repo {

struct ListOptions {
  std::string auth{};
};

ListOptions parseListOptions(const cli::ParsedCommand& parsed);
void runList(context::Context& context, const ListOptions& options);
cli::Command listCommand();

}  // namespace kovane::commands::repo
