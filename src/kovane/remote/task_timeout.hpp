#pragma once

#include "kovane/context/context_fwd.hpp"
#include "kovane/remote/task.hpp"

namespace kovane::remote {

// `timing` with the limit on a task that stays "WAITING" taken from
// KOVANE_CLI_TASK_TIMEOUT when that is set and not empty: whole seconds, 0 for
// no limit. Any other value ends the process with status 1, so that a mistyped
// limit is not silently replaced.
TaskTiming withTaskTimeout(const context::Context& context, TaskTiming timing);

}  // namespace kovane::remote
