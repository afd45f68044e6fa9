/*
 * Declares the builder of the `cms` command group.
 */
#pragma once

#include "kovane/command/command.hpp"

namespace kovane::commands::cms {

command::Command group();

}  // namespace kovane::commands::cms
