#pragma once

#include "kovane/command/command.hpp"

namespace kovane::commands::project {

command::Command group();

}  // namespace kovane::commands::project
