#include "kovane/commands/sandbox/delete.hpp"

namespace kovane::commands::sandbox {

DeleteOptions parseDeleteOptions(const cli::ParsedCommand& parsed) {
  DeleteOptions options;
  options.name = parsed.arg(0);
  return options;
}

void runDelete(context::Context&, const DeleteOptions&) {}

cli::Command deleteCommand() {
  return {
      .name = "delete",
      .aliases = {"del", "rm"},
      .usage = "Delete a sandbox",
      .action = [](context::Context& context,
                   const cli::ParsedCommand& parsed) { runDelete(context, parseDeleteOptions(parsed)); },
  };
}

}  // namespace kovane::commands::sandbox
