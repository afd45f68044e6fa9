/*
 * Declares the factory for the `snapshot` command and its subcommands.
 */
#pragma once

#include "kovane/cli/command.hpp"

namespace kovane::commands::snapshot {

cli::Command group();

}  // namespace kovane::commands::snapshot
