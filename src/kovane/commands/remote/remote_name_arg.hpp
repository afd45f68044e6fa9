#pragma once

#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context.hpp"
#include "kovane/remote/remotes_file.hpp"

namespace kovane::commands::remote {

// The first argument, a remote's name; ends the process with status 1 when it is missing.
std::string ensureRemoteNameArg(const command::ParsedCommand& parsed);

// The added remote `name` names, or with an empty name the remote in use;
// ends the process with status 1 when there is none, listing the known ones.
const kovane::remote::NamedRemote& findRemote(context::Context& context,
                                              const kovane::remote::Remotes& remotes,
                                              const std::string& name);

}  // namespace kovane::commands::remote
