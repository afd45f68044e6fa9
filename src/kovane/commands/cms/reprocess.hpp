#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"

namespace kovane::commands::cms {

struct ReprocessOptions {
  std::string path;
  bool skipChildren = false;
  std::string auth;
};

ReprocessOptions parseReprocessOptions(const cli::ParsedCommand& parsed);
void runReprocess(util::Context& context, const ReprocessOptions& options);
cli::Command reprocessCommand();

}  // namespace kovane::commands::cms
