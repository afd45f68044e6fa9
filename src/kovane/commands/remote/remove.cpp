/*
 * Deletes a remote together with its stored login. The order matters: the name is checked, the
 * login is removed, and only then is the entry erased and the list written back.
 */
#include "kovane/commands/remote/remove.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "kovane/commands/remote/remote_name_arg.hpp"
#include "kovane/remote/stored_login.hpp"

namespace kovane::commands::remote {

RemoveOptions parseRemoveOptions(const command::ParsedCommand& parsed) {
  return {ensureRemoteNameArg(parsed)};
}

void runRemove(context::Context& context, const RemoveOptions& options) {
  // Called only for its check: an unknown name ends the command before anything is removed.
  findRemote(context, kovane::remote::readRemotes(context), options.name);
  // The login first: no password outlives the remote it belongs to.
  kovane::remote::removeLogin(context, options.name);
  // Read afresh, so that a change `removeLogin` makes to the saved remotes is not overwritten with
  // an older copy.
  kovane::remote::Remotes remotes = kovane::remote::readRemotes(context);
  std::erase_if(remotes.remotes, [&](const auto& remote) { return remote.name == options.name; });
  // Otherwise the saved choice would name a remote that is gone.
  if (remotes.current == options.name) remotes.current.clear();
  kovane::remote::writeRemotes(context, remotes);
  context.err(fmt::format("Removed remote '{}'\n", options.name));
}

command::Command removeCommand() {
  return {
      .name = "remove",
      .aliases = {"rm"},
      .usage = "Remove a named remote and its stored login",
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runRemove(context, parseRemoveOptions(parsed)); },
      .argsUsage = "NAME",
  };
}

}  // namespace kovane::commands::remote
