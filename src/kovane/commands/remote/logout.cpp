/*
 * Resolves a remote from the optional name and removes its stored login, reporting on standard
 * error whether there was one. The remote itself stays in the list.
 */
#include "kovane/commands/remote/logout.hpp"

#include <fmt/format.h>

#include "kovane/commands/remote/remote_name_arg.hpp"
#include "kovane/remote/stored_login.hpp"

namespace kovane::commands::remote {

LogoutOptions parseLogoutOptions(const command::ParsedCommand& parsed) { return {parsed.arg(0)}; }

void runLogout(context::Context& context, const LogoutOptions& options) {
  // The name is copied out within this statement, because the list that `findRemote` refers into
  // is a temporary.
  std::string name = findRemote(context, kovane::remote::readRemotes(context), options.name).name;
  if (kovane::remote::removeLogin(context, name)) {
    context.err(fmt::format("Removed the stored login of remote '{}'\n", name));
  } else {
    // Having nothing to remove is reported but is not a failure.
    context.err(fmt::format("No login is stored for remote '{}'\n", name));
  }
}

command::Command logoutCommand() {
  return {
      .name = "logout",
      .usage = "Remove the stored login of a named remote",
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runLogout(context, parseLogoutOptions(parsed)); },
      .argsUsage = "[NAME]",
      .description = "By default the remote in use; from the keyring and from the credentials file.",
  };
}

}  // namespace kovane::commands::remote
