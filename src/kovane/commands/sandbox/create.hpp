#pragma once

#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::sandbox {

struct CreateOptions {
  std::string version;
  std::string name;
};

CreateOptions parseCreateOptions(const command::ParsedCommand& parsed);
void runCreate(context::Context& context, const CreateOptions& options);
command::Command createCommand();

}  // namespace kovane::commands::sandbox
