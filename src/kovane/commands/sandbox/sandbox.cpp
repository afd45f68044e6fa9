#include "kovane/commands/sandbox/sandbox.hpp"

#include "kovane/commands/sandbox/backup.hpp"
#include "kovane/commands/sandbox/create.hpp"
#include "kovane/commands/sandbox/delete.hpp"
#include "kovane/commands/sandbox/list.hpp"
#include "kovane/commands/sandbox/logs.hpp"
#include "kovane/commands/sandbox/restore.hpp"
#include "kovane/commands/sandbox/start.hpp"
#include "kovane/commands/sandbox/status.hpp"
#include "kovane/commands/sandbox/stop.hpp"
#include "kovane/commands/sandbox/upgrade.hpp"
#include "kovane/store/store.hpp"

namespace kovane::commands::sandbox {

command::Command group(context::Context& context) {
  store::ensureDirStructure(context);
  return {
      .name = "sandbox",
      .usage = "Manage Zolt development instances",
      .category = "PROJECT COMMANDS",
      .subcommands = {listCommand(), startCommand(), stopCommand(), createCommand(), deleteCommand(),
                      upgradeCommand(), statusCommand(), logsCommand(), backupCommand(), restoreCommand()},
  };
}

}  // namespace kovane::commands::sandbox
