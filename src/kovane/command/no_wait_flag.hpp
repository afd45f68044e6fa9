#pragma once

#include "kovane/command/command.hpp"

namespace kovane::command {

// The hidden `--no-wait` of every command that starts a server task: the task's
// id is printed instead of following it (startTaskWithoutWaiting).
Flag noWaitFlag();

}  // namespace kovane::command
