/*
 * Gives callers the `repo` group without the headers of its subcommands.
 */
#pragma once

#include "kovane/command/command.hpp"

namespace kovane::commands::repo {

command::Command group();

}  // namespace kovane::commands::repo
