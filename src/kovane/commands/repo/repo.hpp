/*
 * Declares the factory that builds the "repo" command group.
 */
#pragma once

#include "kovane/cli/command.hpp"

namespace kovane::commands::repo {

cli::Command group();

}  // namespace kovane::commands::repo
