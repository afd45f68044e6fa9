/*
 * Builds the three flags shared by commands that talk to a server, each as a new value on every
 * call. All of them take text. Only the credentials flag is shown in help; the other two are
 * hidden, and each names the environment variable it stands for.
 */
#include "kovane/command/auth_flag.hpp"

namespace kovane::command {

Flag authFlag() {
  return {.names = "auth, a",
          .usage = "Authentication token for basic authentication (user:password)",
          .kind = Flag::Kind::Text,
          .secret = true};
}

Flag remoteFlag() {
  return {.names = "remote",
          .usage = "Name of the added remote to talk to",
          .kind = Flag::Kind::Text,
          .hidden = true,
          .description =
              "Wins over `KOVANE_CLI_REMOTE`, `KOVANE_CLI_REMOTE_URL` and `remote use`; a name that no "
              "added remote has ends the command with status 1, listing the known ones.",
          .environmentVariable = "KOVANE_CLI_REMOTE"};
}

// Its value is a path and not the credentials, so `secret` stays off.
Flag authFileFlag() {
  return {.names = "auth-file",
          .usage = "File whose first line holds user:password",
          .kind = Flag::Kind::Text,
          .hidden = true,
          .description =
              "As `KOVANE_CLI_REMOTE_AUTH_FILE`, which it wins over; the file is refused, naming its "
              "mode, when its group or others may read it.",
          .environmentVariable = "KOVANE_CLI_REMOTE_AUTH_FILE"};
}

}  // namespace kovane::command
