/*
 * Declares the steps of "sandbox delete" and its confirmation; the only option is the name, taken
 * from the first argument.
 */
#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::sandbox {

struct DeleteOptions {
  std::string name;
};

DeleteOptions parseDeleteOptions(const cli::ParsedCommand& parsed);
void runDelete(context::Context& context, const DeleteOptions& options);
cli::Command deleteCommand();

// The confirmation, default no.
bool acceptToDeleteSandbox(context::Context& context, const std::string& name);

}  // namespace kovane::commands::sandbox
