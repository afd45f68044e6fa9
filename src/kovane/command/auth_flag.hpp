#pragma once

#include "kovane/command/command.hpp"

namespace kovane::command {

// The credentials flag that ends the flag list of every command talking to a
// server's management interface. Its value is blanked in the argument list.
Flag authFlag();

}  // namespace kovane::command
