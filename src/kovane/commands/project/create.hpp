#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/context/context.hpp"

namespace kovane::commands::project {

struct CreateOptions {
  std::string auth;
  std::string branch;
  std::string checkout;
  std::string destination;
  std::string repository;
  std::string version;
  std::string name;
};

CreateOptions parseCreateOptions(const cli::ParsedCommand& parsed);
void runCreate(context::Context& context, const CreateOptions& options);
cli::Command createCommand();

}  // namespace kovane::commands::project
