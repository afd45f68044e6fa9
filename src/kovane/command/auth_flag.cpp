#include "kovane/command/auth_flag.hpp"

namespace kovane::command {

Flag authFlag() {
  return {.names = "auth, a",
          .usage = "Authentication token for basic authentication (user:password)",
          .kind = Flag::Kind::Text,
          .secret = true};
}

}  // namespace kovane::command
