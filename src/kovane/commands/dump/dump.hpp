/*
 * Declares the function that builds the dump command group.
 */
#pragma once

#include "kovane/cli/command.hpp"

namespace kovane::commands::dump {

cli::Command group();

}  // namespace kovane::commands::dump
