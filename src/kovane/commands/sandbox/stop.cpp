#include "kovane/commands/sandbox/stop.hpp"

#include "kovane/context/context.hpp"
#include "kovane/store/running_sandbox.hpp"
#include "kovane/store/store.hpp"

namespace kovane::commands::sandbox {

StopOptions parseStopOptions(const command::ParsedCommand&) { return {}; }

void runStop(context::Context& context, const StopOptions&) {
  store::RecordedSandbox recorded = store::readRecordedSandbox(context);
  const store::SandboxesData& running = recorded.record;
  if (!recorded.running()) {
    context.err("No sandbox is currently running.\n");
    return;
  }
  store::StopSandbox(context, running.Running, running.PID);
}

command::Command stopCommand() {
  return {
      .name = "stop",
      .usage = "Stop the sandbox started in detached mode.",
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runStop(context, parseStopOptions(parsed)); },
  };
}

}  // namespace kovane::commands::sandbox
