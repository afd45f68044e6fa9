#pragma once

#include "kovane/cli/command.hpp"

namespace kovane::commands::task {

// Server tasks by their id, for scripts: hidden from help and completion.
cli::Command group();

}  // namespace kovane::commands::task
