/*
 * Assembles the `task` command group from `wait`, which follows a task to its end, and `status`,
 * which reads its record once; the group is marked hidden.
 */
#include "kovane/commands/task/task.hpp"

#include "kovane/commands/task/status.hpp"
#include "kovane/commands/task/wait.hpp"

namespace kovane::commands::task {

command::Command group() {
  return {
      .name = "task",
      .usage = "Follow server tasks by their id",
      .subcommands = {waitCommand(), statusCommand()},
      .hidden = true,
      .description =
          "For a task started with `--no-wait`. Both commands take `--auth` and the credential variables "
          "like every administration command.",
  };
}

}  // namespace kovane::commands::task
