/*
 * Declares the options and entry points of the sandbox `delete` command, with its confirmation
 * available separately.
 */
#pragma once

#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::sandbox {

struct DeleteOptions {
  std::string name;
  // Set by --dry-run: show the plan and delete nothing.
  bool dryRun = false;
};

DeleteOptions parseDeleteOptions(const command::ParsedCommand& parsed);
void runDelete(context::Context& context, const DeleteOptions& options);
command::Command deleteCommand();

// The confirmation, default no.
bool acceptToDeleteSandbox(context::Context& context, const std::string& name);

}  // namespace kovane::commands::sandbox
