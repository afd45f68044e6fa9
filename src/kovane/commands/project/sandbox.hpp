/*
 * Declares the sandbox subcommand in three steps: parsing to options, running on options, and the
 * command that joins them. Running takes plain options, so it needs no command line.
 */
#pragma once

#include <optional>
#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::project {

struct SandboxOptions {
  std::optional<std::string> sandbox;  // the first positional argument, when given
};

SandboxOptions parseSandboxOptions(const cli::ParsedCommand& parsed);
void runSandbox(context::Context& context, const SandboxOptions& options);
cli::Command sandboxCommand();

}  // namespace kovane::commands::project
