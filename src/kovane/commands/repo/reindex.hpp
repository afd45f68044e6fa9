#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"

namespace kovane::commands::repo {

struct ReindexOptions {
  std::string branches;
  std::string repo;
  bool initialize = false;
  std::string auth;
};

ReindexOptions parseReindexOptions(const cli::ParsedCommand& parsed);
void runReindex(util::Context& context, const ReindexOptions& options);
cli::Command reindexCommand();

}  // namespace kovane::commands::repo
