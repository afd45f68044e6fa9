/*
 * Declares the options of "sandbox create" and the three steps around them: parsing, running and
 * building the command.
 */
#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::sandbox {

struct CreateOptions {
  std::string version;
  std::string name;
};

CreateOptions parseCreateOptions(const cli::ParsedCommand& parsed);
void runCreate(context::Context& context, const CreateOptions& options);
cli::Command createCommand();

}  // namespace kovane::commands::sandbox
