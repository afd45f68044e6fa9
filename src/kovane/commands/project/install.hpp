/*
 * Declares the install command: options parsed from the command line, the run that uses them, and
 * the description that ties both together.
 */
#pragma once

#include <optional>
#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::project {

struct InstallOptions {
  // The text of the "auth" flag.
  std::string auth;
  std::optional<std::string> sandbox;  // the first positional argument, when given
};

InstallOptions parseInstallOptions(const cli::ParsedCommand& parsed);
void runInstall(context::Context& context, const InstallOptions& options);
cli::Command installCommand();

}  // namespace kovane::commands::project
