#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"

namespace kovane::commands::repo {

struct ReadonlyOptions {
  std::string repo;
  std::string auth;
  std::string readOnly;
};

ReadonlyOptions parseReadonlyOptions(const cli::ParsedCommand& parsed);
void runReadonly(util::Context& context, const ReadonlyOptions& options);
cli::Command readonlyCommand();

}  // namespace kovane::commands::repo
