#pragma once

#include "kovane/command/command.hpp"

namespace kovane::commands::task {

// Server tasks by their id, for scripts: hidden from help and completion.
command::Command group();

}  // namespace kovane::commands::task
