#pragma once

#include <optional>
#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::project {

struct SandboxOptions {
  std::optional<std::string> sandbox;  // the first positional argument, when given
};

SandboxOptions parseSandboxOptions(const command::ParsedCommand& parsed);
void runSandbox(context::Context& context, const SandboxOptions& options);
command::Command sandboxCommand();

}  // namespace kovane::commands::project
