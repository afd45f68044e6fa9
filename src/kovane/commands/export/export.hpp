/*
 * Declares the function that builds the export command group.
 */
#pragma once

#include "kovane/cli/command.hpp"

namespace kovane::commands::export_ {

cli::Command group();

}  // namespace kovane::commands::export_
