/*
 * Declares the builder of the `export` command and its subcommands.
 */
#pragma once

#include "kovane/command/command.hpp"

namespace kovane::commands::export_ {

command::Command group();

}  // namespace kovane::commands::export_
