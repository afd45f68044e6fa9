/*
 * Assembles the `app` command, a group without an action of its own, around its `install`
 * subcommand.
 */
#include "kovane/commands/app/app.hpp"

#include "kovane/commands/app/install.hpp"

namespace kovane::commands::app {

command::Command group() {
  return {
      .name = "app",
      .usage = "Install, stop and start applications",
      .subcommands = {installCommand()},
  };
}

}  // namespace kovane::commands::app
