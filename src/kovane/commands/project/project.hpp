/*
 * Declares the factory that returns the whole `project` command tree by value.
 */
#pragma once

#include "kovane/cli/command.hpp"

namespace kovane::commands::project {

cli::Command group();

}  // namespace kovane::commands::project
