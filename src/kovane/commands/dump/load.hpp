#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"

namespace kovane::commands::dump {

struct LoadOptions {
  std::string name;
  std::string newAuth;
  bool assumeYes = false;
  bool upgrade = false;
  std::string auth;
};

LoadOptions parseLoadOptions(const cli::ParsedCommand& parsed);
void runLoad(util::Context& context, const LoadOptions& options);
cli::Command loadCommand();

}  // namespace kovane::commands::dump
