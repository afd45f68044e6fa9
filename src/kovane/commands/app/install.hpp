#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"

namespace kovane::commands::app {

struct InstallOptions {
  std::string url;
  std::string file;
  std::string auth;
};

InstallOptions parseInstallOptions(const cli::ParsedCommand& parsed);
void runInstall(util::Context& context, const InstallOptions& options);
cli::Command installCommand();

}  // namespace kovane::commands::app
