#pragma once

#include <string>

#include "kovane/context/context.hpp"
#include "kovane/remote/auth.hpp"

namespace kovane::remote {

// The credentials kept in an auth file (--auth-file, KOVANE_CLI_REMOTE_AUTH_FILE):
// "user:password" on its first line, split at the first colon, so that a
// password may hold colons; a carriage return before the line end is dropped.
// A relative path is taken from the current folder. Ends the process with
// status 1 when the file cannot be read, when its group or others may read
// it (naming its mode), or when its first line holds no colon.
Credentials readAuthFile(context::Context& context, const std::string& path);

}  // namespace kovane::remote
