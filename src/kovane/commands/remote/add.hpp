#pragma once

#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::remote {

struct AddOptions {
  std::string name{};
  std::string url{};
};

AddOptions parseAddOptions(const command::ParsedCommand& parsed);
// Adds a remote under a new name, its URL checked as KOVANE_CLI_REMOTE_URL is read.
void runAdd(context::Context& context, const AddOptions& options);
command::Command addCommand();

}  // namespace kovane::commands::remote
