#pragma once

#include <optional>
#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::project {

struct InstallOptions {
  // The text of the "auth" flag.
  std::string auth;
  std::optional<std::string> sandbox;  // the first positional argument, when given
};

InstallOptions parseInstallOptions(const command::ParsedCommand& parsed);
void runInstall(context::Context& context, const InstallOptions& options);
command::Command installCommand();

}  // namespace kovane::commands::project
