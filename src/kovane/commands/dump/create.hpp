#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"

namespace kovane::commands::dump {

struct CreateOptions {
  std::string name;
  std::string skipVersions;
  std::string maxVersionAge;
  std::string maxVersions;
  std::string auth;
};

CreateOptions parseCreateOptions(const cli::ParsedCommand& parsed);
void runCreate(util::Context& context, const CreateOptions& options);
cli::Command createCommand();

}  // namespace kovane::commands::dump
