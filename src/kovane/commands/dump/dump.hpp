/*
 * Declares the builder of the `dump` command and its subcommands.
 */
#pragma once

#include "kovane/command/command.hpp"

namespace kovane::commands::dump {

command::Command group();

}  // namespace kovane::commands::dump
