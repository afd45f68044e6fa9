#pragma once

#include "kovane/cli/command.hpp"

namespace kovane::remote {

// The hidden `--no-wait` of every command that starts a server task: the task's
// id is printed instead of following it (StartTaskWithoutWaiting).
cli::Flag noWaitFlag();

}  // namespace kovane::remote
