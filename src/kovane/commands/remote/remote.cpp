/*
 * Assembles the `remote` command group from the subcommands that the other sources of this folder
 * build. The group has no action of its own, so the work is done in the subcommands. Besides them
 * it carries the help text on how a server and its credentials are chosen, and the descriptions of
 * two environment settings.
 */
#include "kovane/commands/remote/remote.hpp"

#include "kovane/commands/remote/add.hpp"
#include "kovane/commands/remote/list.hpp"
#include "kovane/commands/remote/login.hpp"
#include "kovane/commands/remote/logout.hpp"
#include "kovane/commands/remote/remove.hpp"
#include "kovane/commands/remote/show.hpp"
#include "kovane/commands/remote/use.hpp"

namespace kovane::commands::remote {

// The orders of precedence below are only text: nothing here enforces them, so a change to the
// lookup of remotes or credentials has to be repeated in these strings. A new subcommand becomes
// reachable through this group once its factory is added to the list.
command::Command group() {
  // Designated initializers must follow the order in which `command::Command` declares its fields;
  // moving one out of order does not compile.
  return {
      .name = "remote",
      .usage = "Named servers and their stored logins",
      .subcommands = {addCommand(), listCommand(), useCommand(), removeCommand(), showCommand(),
                      loginCommand(), logoutCommand()},
      .hidden = true,
      .description =
          "The remotes are kept in `~/.kovane/remotes`. A command with `--auth` talks to, first match: the "
          "remote named by `--remote` or `KOVANE_CLI_REMOTE`; `KOVANE_CLI_REMOTE_URL`; the remote chosen "
          "with "
          "`remote use`; `http://localhost:4848`. Its credentials are, first match: `--auth`; "
          "`KOVANE_CLI_REMOTE_USER` and `KOVANE_CLI_REMOTE_PASS`; `--auth-file` or "
          "`KOVANE_CLI_REMOTE_AUTH_FILE`; "
          "the stored login of the remote in use; the question. When the server refuses a stored login, a "
          "line "
          "says so and how to renew it, and the question follows on a terminal.",
      .settings =
          {
              {.name = "KOVANE_CLI_REMOTE",
               .usage =
                   "The name of an added remote that the administration commands talk to; a name that no "
                   "added remote has ends the command with status 1, listing the known ones.",
               .whenUnset = "`KOVANE_CLI_REMOTE_URL`, else the remote chosen with `remote use`"},
              {.name = "KOVANE_CLI_REMOTE_AUTH_FILE",
               .usage = "A file whose first line holds `user:password`, read when neither `--auth` nor "
                        "`KOVANE_CLI_REMOTE_USER` and `KOVANE_CLI_REMOTE_PASS` give credentials; refused, "
                        "naming its mode, when its group or others may read it.",
               .whenUnset = "the stored login of the remote in use, else the question"},
          },
  };
}

}  // namespace kovane::commands::remote
