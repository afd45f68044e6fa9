#pragma once

#include "kovane/command/command.hpp"

namespace kovane::commands::remote {

// Named servers and their stored logins: hidden from help and completion.
command::Command group();

}  // namespace kovane::commands::remote
