#include "kovane/remote/no_wait_flag.hpp"

namespace kovane::remote {

cli::Flag noWaitFlag() {
  return {.names = "no-wait",
          .usage = "Print the task's id and end without following the task",
          .kind = cli::Flag::Kind::Bool,
          .hidden = true};
}

}  // namespace kovane::remote
