#pragma once

#include "kovane/cli/command.hpp"

namespace kovane::remote {

// The credentials flag that ends the flag list of every command talking to a
// server's management interface. Its value is blanked in the argument list.
cli::Flag authFlag();

}  // namespace kovane::remote
