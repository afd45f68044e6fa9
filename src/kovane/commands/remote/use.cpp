/*
 * Saves the choice of an added remote, which later commands use when nothing of higher precedence
 * names a server.
 */
#include "kovane/commands/remote/use.hpp"

#include <fmt/format.h>

#include "kovane/commands/remote/remote_name_arg.hpp"

namespace kovane::commands::remote {

// A name is required: an empty one would make `findRemote` fall back to the remote already in use.
UseOptions parseUseOptions(const command::ParsedCommand& parsed) { return {ensureRemoteNameArg(parsed)}; }

void runUse(context::Context& context, const UseOptions& options) {
  kovane::remote::Remotes remotes = kovane::remote::readRemotes(context);
  // An unknown name ends the command here, before the write, so the earlier choice stays saved.
  remotes.current = findRemote(context, remotes, options.name).name;
  kovane::remote::writeRemotes(context, remotes);
  context.err(fmt::format("Using remote '{}'\n", options.name));
}

command::Command useCommand() {
  return {
      .name = "use",
      .usage = "Talk to a named remote from now on",
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runUse(context, parseUseOptions(parsed)); },
      .argsUsage = "NAME",
      .description = "`--remote`, `KOVANE_CLI_REMOTE` and `KOVANE_CLI_REMOTE_URL` still come first.",
  };
}

}  // namespace kovane::commands::remote
