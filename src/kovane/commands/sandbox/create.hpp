#pragma once

#include <filesystem>
#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"
#include "kovane/files/paths.hpp"

namespace kovane::commands::sandbox {

struct CreateOptions {
  std::string version;
  std::string name;
  std::filesystem::path distroFile;  // the hidden --distro-file, resolved against the current folder
};

CreateOptions parseCreateOptions(context::Context& context, const command::ParsedCommand& parsed);

// The hidden --distro-file of create and upgrade.
command::Flag distroFileFlag();
// Its value resolved against the current folder; empty when not given.
std::filesystem::path distroFileOf(files::Paths& paths, const command::ParsedCommand& parsed);
void runCreate(context::Context& context, const CreateOptions& options);
command::Command createCommand();

}  // namespace kovane::commands::sandbox
