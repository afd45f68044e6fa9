#include "kovane/commands/sandbox/stop.hpp"

namespace kovane::commands::sandbox {

StopOptions parseStopOptions(const cli::ParsedCommand&) { return {}; }

void runStop(context::Context&, const StopOptions&) {}

cli::Command stopCommand() {
  return {
      .name = "stop",
      .usage = "Stop the sandbox started in detached mode.",
      .action = [](context::Context& context,
                   const cli::ParsedCommand& parsed) { runStop(context, parseStopOptions(parsed)); },
  };
}

}  // namespace kovane::commands::sandbox
