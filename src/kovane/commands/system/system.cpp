/*
 * Assembles the `system` command group, which has `info` as its single subcommand.
 */
#include "kovane/commands/system/system.hpp"

#include "kovane/commands/system/info.hpp"

namespace kovane::commands::system {

command::Command group() {
  return {
      .name = "system",
      .usage = "System commands",
      .subcommands = {infoCommand()},
  };
}

}  // namespace kovane::commands::system
