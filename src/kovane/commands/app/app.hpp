/*
 * Declares the function that builds the `app` command group.
 */
#pragma once

#include "kovane/cli/command.hpp"

namespace kovane::commands::app {

cli::Command group();

}  // namespace kovane::commands::app
