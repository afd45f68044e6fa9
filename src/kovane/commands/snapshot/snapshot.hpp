/*
 * Declares the factory for the `snapshot` group of subcommands.
 */
#pragma once

#include "kovane/command/command.hpp"

namespace kovane::commands::snapshot {

command::Command group();

}  // namespace kovane::commands::snapshot
