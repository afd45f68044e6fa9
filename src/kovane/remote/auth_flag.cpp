/*
 * Describes the credentials option as a text flag with two names, marked as secret.
 */
#include "kovane/remote/auth_flag.hpp"

namespace kovane::remote {

cli::Flag authFlag() {
  return {.names = "auth, a",
          .usage = "Authentication token for basic authentication (user:password)",
          .kind = cli::Flag::Kind::Text,
          .secret = true};
}

}  // namespace kovane::remote
