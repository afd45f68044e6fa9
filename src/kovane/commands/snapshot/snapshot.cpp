/*
 * Assembles the `snapshot` command group from the commands built in the neighbouring files; a new
 * subcommand becomes reachable once it is added to this list.
 */
#include "kovane/commands/snapshot/snapshot.hpp"

#include "kovane/commands/snapshot/create.hpp"
#include "kovane/commands/snapshot/delete.hpp"
#include "kovane/commands/snapshot/list.hpp"
#include "kovane/commands/snapshot/restore.hpp"

namespace kovane::commands::snapshot {

command::Command group() {
  return {
      .name = "snapshot",
      .usage = "Create and restore snapshots",
      .subcommands = {listCommand(), createCommand(), restoreCommand(), deleteCommand()},
  };
}

}  // namespace kovane::commands::snapshot
