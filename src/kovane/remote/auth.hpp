#pragma once

#include <string>

#include "kovane/context/context.hpp"

namespace kovane::remote {

struct Credentials {
  std::string user{};
  std::string password{};
};

// Whether `token` has the form user ":" password: not blank, and exactly one
// colon (neither part may hold a colon; blanks inside are kept).
bool isValidAuthToken(const std::string& token);

// The user name and password of a "user:password" token. Starting from
// `token` (possibly empty or malformed), asks on standard error, reading
// without echo on a terminal, until a valid token is typed.
Credentials EnsureAuth(context::Context& context, std::string token);

}  // namespace kovane::remote
