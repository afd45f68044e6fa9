/*
 * Declares the function that builds the `cms` command group.
 */
#pragma once

#include "kovane/cli/command.hpp"

namespace kovane::commands::cms {

cli::Command group();

}  // namespace kovane::commands::cms
