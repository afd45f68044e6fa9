/*
 * Declares the builder of the `app` command group.
 */
#pragma once

#include "kovane/command/command.hpp"

namespace kovane::commands::app {

command::Command group();

}  // namespace kovane::commands::app
