/*
 * Builds a fresh description of the help command and of the help and version flags on each call;
 * none of them is given an action here.
 */
#include "kovane/cli/builtin_items.hpp"

namespace kovane::cli {

command::Command helpCommand() {
  return {.name = "help",
          .aliases = {"h"},
          .usage = "Shows a list of commands or help for one command",
          .argsUsage = "[command]"};
}

command::Flag helpFlag() {
  return {.names = "help, h", .usage = "show help", .kind = command::Flag::Kind::Bool};
}

command::Flag versionFlag() {
  return {.names = "version, v", .usage = "print the version", .kind = command::Flag::Kind::Bool};
}

}  // namespace kovane::cli
