#include "kovane/commands/sandbox/start.hpp"

namespace kovane::commands::sandbox {

StartOptions parseStartOptions(const cli::ParsedCommand& parsed) {
  StartOptions options;
  options.detach = parsed.boolean("detach");
  options.name = parsed.arg(0);
  return options;
}

void runStart(context::Context&, const StartOptions&) {}

cli::Command startCommand() {
  return {
      .name = "start",
      .usage = "Start the sandbox.",
      .flags =
          {
              {.names = "detach, d",
               .usage = "Run in the background even after console is closed",
               .kind = cli::Flag::Kind::Bool},
          },
      .action = [](context::Context& context,
                   const cli::ParsedCommand& parsed) { runStart(context, parseStartOptions(parsed)); },
  };
}

}  // namespace kovane::commands::sandbox
