#pragma once

#include <string>
#include <string_view>

#include "kovane/context/context_fwd.hpp"

namespace kovane::remote {

struct Credentials {
  std::string user{};
  std::string password{};
};

// Whether `token` has the form user ":" password: not blank, and exactly one
// colon (neither part may hold a colon; blanks inside are kept).
bool isValidAuthToken(const std::string& token);

// What gives the credentials of a request when they cannot be asked for.
inline constexpr std::string_view credentialSources =
    "--auth, or KOVANE_CLI_REMOTE_USER and KOVANE_CLI_REMOTE_PASS";

// The user name and password of a "user:password" token. Starting from
// `token` (possibly empty or malformed), asks on standard error, reading
// without echo on a terminal, until a valid token is typed; in no-input mode
// a token that is not valid ends the process naming `answeredBy`.
Credentials EnsureAuth(context::Context& context, std::string token,
                       std::string_view answeredBy = credentialSources);

}  // namespace kovane::remote
