#pragma once

#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::sandbox {

struct RestoreOptions {
  std::string archive;
  std::string name;  // empty: the name the sandbox was backed up with
};

RestoreOptions parseRestoreOptions(const command::ParsedCommand& parsed);
void runRestore(context::Context& context, const RestoreOptions& options);
command::Command restoreCommand();

}  // namespace kovane::commands::sandbox
