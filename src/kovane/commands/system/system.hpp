/*
 * Declares the factory for the `system` command and its subcommands.
 */
#pragma once

#include "kovane/cli/command.hpp"

namespace kovane::commands::system {

cli::Command group();

}  // namespace kovane::commands::system
