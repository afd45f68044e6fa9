/*
 * Builds the `dump` command as a bare parent: it has no action of its own and hands over to four
 * subcommands built elsewhere.
 */
#include "kovane/commands/dump/dump.hpp"

#include "kovane/commands/dump/create.hpp"
#include "kovane/commands/dump/list.hpp"
#include "kovane/commands/dump/load.hpp"
#include "kovane/commands/dump/upgrade.hpp"

namespace kovane::commands::dump {

command::Command group() {
  return {
      .name = "dump",
      .usage = "Dump and load complete repositories",
      .subcommands = {createCommand(), upgradeCommand(), loadCommand(), listCommand()},
  };
}

}  // namespace kovane::commands::dump
