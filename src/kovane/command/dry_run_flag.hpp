#pragma once

#include "kovane/command/command.hpp"

namespace kovane::command {

// The hidden `--dry-run` of the commands that delete or replace what cannot
// come back: they show what they would do, change nothing and end with status 0.
Flag dryRunFlag();

}  // namespace kovane::command
