/*
 * Builds the declaration of a hidden Boolean flag as a fresh value; not following the task is up
 * to the command that reads `no-wait`.
 */
#include "kovane/command/no_wait_flag.hpp"

namespace kovane::command {

Flag noWaitFlag() {
  return {.names = "no-wait",
          .usage = "Print the task's id and end without following the task",
          .kind = Flag::Kind::Bool,
          .hidden = true,
          .description =
              "The id goes to standard output, for programs as `{\"TaskId\":\"<id>\"}`, and the command "
              "ends with status 0; `task wait` or `task status` follows the task later."};
}

}  // namespace kovane::command
