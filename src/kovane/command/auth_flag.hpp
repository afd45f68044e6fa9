#pragma once

#include "kovane/command/command.hpp"

namespace kovane::command {

// The credentials flag that ends the flag list of every command talking to a
// server's management interface. Its value is blanked in the argument list.
Flag authFlag();

// Hidden flags beside it: the added remote to talk to (as KOVANE_CLI_REMOTE
// names it) and the file that holds the credentials (as
// KOVANE_CLI_REMOTE_AUTH_FILE names it). Each wins over its variable.
Flag remoteFlag();
Flag authFileFlag();

}  // namespace kovane::command
