/*
 * Shows one remote, named or in use, with its URL, the user of its login and where the password is
 * kept. The values come from the saved remotes, whose `login` field records the place of storage.
 * Programs get the raw fields as a record, while people get a sentence built from them on standard
 * error.
 */
#include "kovane/commands/remote/show.hpp"

#include <fmt/format.h>

#include "kovane/commands/remote/remote_name_arg.hpp"
#include "kovane/json/record.hpp"
#include "kovane/remote/stored_login.hpp"
#include "kovane/terminal/output_mode.hpp"

namespace kovane::commands::remote {
namespace {

// A remote as `show` gives it to programs; `login` is "keyring", "file" or empty.
struct ShownRemote {
  std::string name{};
  std::string url{};
  std::string user{};
  std::string login{};
  KOVANE_FIELDS(ShownRemote, name, url, user, login)
};

}  // namespace

// The name is optional here, so a missing one is passed on as empty and not refused.
ShowOptions parseShowOptions(const command::ParsedCommand& parsed) { return {parsed.arg(0)}; }

void runShow(context::Context& context, const ShowOptions& options) {
  // Kept in a variable because `remote` below refers into it until the end of the function.
  kovane::remote::Remotes remotes = kovane::remote::readRemotes(context);
  // Only what the remotes file says: no password is read to answer.
  const kovane::remote::NamedRemote& remote = findRemote(context, remotes, options.name);
  if (terminal::jsonOutput(context.environment)) {
    terminal::printResult(context.terminal, context.environment,
                          ShownRemote{remote.name, remote.url, remote.user, remote.login});
    return;
  }
  // Stays in place when `login` holds neither of the two known values, as for a remote just added.
  // With user `ann` and a keyring login it becomes "ann, the password in the desktop keyring".
  std::string login = "none stored";
  if (remote.login == kovane::remote::loginInKeyring)
    login = fmt::format("{}, the password in the desktop keyring", remote.user);
  else if (remote.login == kovane::remote::loginInFile)
    login =
        fmt::format("{}, the password in {}", remote.user, kovane::remote::credentialsPath(context).string());
  context.err(fmt::format("Remote: {}\nURL: {}\nLogin: {}\n", remote.name, remote.url, login));
}

command::Command showCommand() {
  return {
      .name = "show",
      .usage = "Show a named remote and where its login is stored",
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runShow(context, parseShowOptions(parsed)); },
      .argsUsage = "[NAME]",
      .description =
          "By default the remote in use: its URL, and the user of its stored login and whether the "
          "password is in the desktop keyring or in `~/.kovane/credentials`; never the password.",
  };
}

}  // namespace kovane::commands::remote
