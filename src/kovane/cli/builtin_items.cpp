/*
 * Builds a new help command or flag on each call. The command has no action, because dispatch
 * recognises it and answers it itself.
 */
#include "kovane/cli/builtin_items.hpp"

namespace kovane::cli {

Command helpCommand() {
  return {.name = "help",
          .aliases = {"h"},
          .usage = "Shows a list of commands or help for one command",
          .argsUsage = "[command]"};
}

Flag helpFlag() { return {.names = "help, h", .usage = "show help", .kind = Flag::Kind::Bool}; }

Flag versionFlag() { return {.names = "version, v", .usage = "print the version", .kind = Flag::Kind::Bool}; }

}  // namespace kovane::cli
