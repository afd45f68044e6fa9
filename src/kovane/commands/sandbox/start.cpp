#include "kovane/commands/sandbox/start.hpp"

#include <fmt/format.h>

#include "kovane/context/context.hpp"
#include "kovane/platform/os.hpp"
#include "kovane/store/running_sandbox.hpp"
#include "kovane/store/sandbox_creation.hpp"
#include "kovane/store/sandbox_start.hpp"
#include "kovane/store/server_wait.hpp"
#include "kovane/store/store.hpp"

namespace kovane::commands::sandbox {
namespace {

// The message in runStart spells this number out as text, so the two have to change together.
constexpr std::uint16_t serverPort = 8080;

}  // namespace

StartOptions parseStartOptions(const command::ParsedCommand& parsed) {
  StartOptions options;
  options.detach = parsed.boolean("detach");
  options.wait = parsed.boolean("wait");
  options.name = parsed.arg(0);
  return options;
}

void runStart(context::Context& context, const StartOptions& options) {
  std::optional<store::StartWait> wait = store::startWaitFor(context, options.wait);
  store::RecordedSandbox recorded = store::readRecordedSandbox(context);
  const store::SandboxesData& running = recorded.record;
  if (recorded.running()) {
    if (options.name == running.Running) {
      context.err(fmt::format("Sandbox '{}' is already running", running.Running));
      return;
    }
    store::AskToStopSandbox(context, running.Running, running.PID);
  } else if (!platform::IsPortAvailable(serverPort)) {
    context.err("Port 8080 is not available, stop the app using it first!\n");
    return;
  }
  store::EnsuredSandbox ensured = store::EnsureSandboxExists(
      context, options.name, "No sandboxes found, create one?", "Select sandbox to start:", true);
  if (!ensured.Picked) return;
  store::StartSandbox(context, *ensured.Picked, options.detach, wait);
}

command::Command startCommand() {
  return {
      .name = "start",
      .usage = "Start the sandbox.",
      .flags =
          {
              {.names = "detach, d",
               .usage = "Run in the background even after console is closed",
               .kind = command::Flag::Kind::Bool},
              {.names = "wait",
               .usage = "Wait until the server answers",
               .kind = command::Flag::Kind::Bool,
               .hidden = true,
               .description =
                   "Detached, the start returns once the server's information endpoint answers "
                   "(status 0), its processes have all ended (the end of its console log is shown, "
                   "status 1), `KOVANE_CLI_START_WAIT` seconds (else 120) have passed (status 1), or "
                   "Ctrl+C stops the waiting (status 130); the server runs on. Attached, one line "
                   "says when the server first answers."},
          },
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runStart(context, parseStartOptions(parsed)); },
      .argsHint = command::ValueHint::SandboxName,
      .settings = {store::startWaitSetting()},
  };
}

}  // namespace kovane::commands::sandbox
