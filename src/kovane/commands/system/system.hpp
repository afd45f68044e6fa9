/*
 * Declares the factory for the `system` group of subcommands.
 */
#pragma once

#include "kovane/command/command.hpp"

namespace kovane::commands::system {

command::Command group();

}  // namespace kovane::commands::system
