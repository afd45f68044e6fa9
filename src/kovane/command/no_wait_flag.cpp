#include "kovane/command/no_wait_flag.hpp"

namespace kovane::command {

Flag noWaitFlag() {
  return {.names = "no-wait",
          .usage = "Print the task's id and end without following the task",
          .kind = Flag::Kind::Bool,
          .hidden = true};
}

}  // namespace kovane::command
