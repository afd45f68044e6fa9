#pragma once

#include <string>

#include "kovane/cli/command.hpp"
#include "kovane/util/context.hpp"

namespace kovane::commands::export_ {

struct CreateOptions {
  std::string name;
  std::string path;
  bool skipIds = false;
  bool skipVersions = false;
  bool dry = false;
  std::string auth;
};

CreateOptions parseCreateOptions(const cli::ParsedCommand& parsed);
void runCreate(util::Context& context, const CreateOptions& options);
cli::Command createCommand();

}  // namespace kovane::commands::export_
