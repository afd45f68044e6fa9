#include "kovane/store/sandbox_start.hpp"

#include <fmt/format.h>

#include "kovane/context/context.hpp"
#include "kovane/platform/os.hpp"
#include "kovane/store/console_log.hpp"
#include "kovane/store/distro.hpp"
#include "kovane/store/running_process.hpp"
#include "kovane/store/running_sandbox.hpp"
#include "kovane/terminal/console.hpp"

namespace kovane::store {

std::unique_ptr<platform::ChildProcess> startDistro(context::Context& context,
                                                    const std::filesystem::path& distroFolder,
                                                    const std::string& name, bool detach,
                                                    const std::filesystem::path& log) {
  const bool windows = platform::GetCurrentOs() == "windows";
  std::filesystem::path script = distroFolder / "bin" / (windows ? "server.bat" : "server.sh");
  std::string home = GetSandboxHomePath(context, name).string();
  std::string argument =
      windows ? fmt::format("-Dzolt.home=\"{}\"", home) : fmt::format("-Dzolt.home={}", home);
  // What the tool wrote comes before what the server writes.
  context.terminal.flush();
  platform::StartResult started = context.processes.Start(
      {.program = script, .arguments = {argument}, .detach = detach, .outputFile = log, .asScript = true});
  terminal::Fatal(started.error, fmt::format("Could not start process: {}", script.string()));
  return std::move(started.child);
}

void StartSandbox(context::Context& context, const Sandbox& sandbox, bool detach,
                  const std::optional<StartWait>& wait) {
  // The folder made present, whichever of the version's names it bears.
  EnsuredDistro distro = EnsureDistroExists(context, sandbox.Distro);
  std::filesystem::path log = detach ? prepareConsoleLog(context, sandbox.Name) : std::filesystem::path();
  const auto launched = context.clock.now();
  std::unique_ptr<platform::ChildProcess> child =
      startDistro(context, distro.Path, sandbox.Name, detach, log);
  // Detached, the script leads a session that every process of the start
  // stays in; attached, they all descend from the waiting tool.
  platform::ProcessIdentity recorded = detach ? child->identity() : context.processes.self();
  writeRunningProcess(context, recorded);
  writeRunningSandbox(context, sandbox.Name, recorded.pid);
  if (detach) {
    context.err(fmt::format("Started sandbox '{}' in detached mode.", sandbox.Name));
    if (wait) {
      context.err("\n");
      waitUntilServing(context, sandbox.Name, recorded, *wait, launched);
    }
    return;
  }
  std::optional<ServingWatch> watch;
  if (wait) watch.emplace(context, sandbox.Name, *wait, launched);
  // The same interrupt reaches the server, which shuts down; the command ends when it has.
  child->waitCatchingInterrupt([&] {
    context.err("\n");
    context.err(fmt::format("Got interrupt signal, stopping sandbox '{}'\n", sandbox.Name));
    context.err("\n");
    context.terminal.flush();
    clearRunningSandbox(context);
  });
}

}  // namespace kovane::store
