#include "kovane/commands/project/project.hpp"

#include "kovane/commands/project/build.hpp"
#include "kovane/commands/project/clean.hpp"
#include "kovane/commands/project/create.hpp"
#include "kovane/commands/project/deploy.hpp"
#include "kovane/commands/project/install.hpp"
#include "kovane/commands/project/sandbox.hpp"
#include "kovane/commands/project/shell.hpp"
#include "kovane/commands/project/watch.hpp"

namespace kovane::commands::project {

command::Command group() {
  return {
      .name = "project",
      .usage = "Manage Zolt development projects",
      .category = "PROJECT COMMANDS",
      .subcommands = {createCommand(), sandboxCommand(), cleanCommand(), buildCommand(), deployCommand(),
                      installCommand(), shellCommand(), watchCommand()},
  };
}

}  // namespace kovane::commands::project
