#include "kovane/commands/project/shell.hpp"

#include <fmt/format.h>

#include "kovane/commands/project/project_data.hpp"
#include "kovane/commands/project/terminal_command.hpp"
#include "kovane/context/context.hpp"
#include "kovane/platform/keyboard_signals.hpp"
#include "kovane/platform/os.hpp"
#include "kovane/platform/program_path.hpp"
#include "kovane/store/distro.hpp"
#include "kovane/store/store.hpp"
#include "kovane/terminal/console.hpp"

namespace kovane::commands::project {
namespace {

// The tool's environment with the variables set, replacing earlier values.
std::vector<std::string> withVariables(const platform::Environment& environment,
                                       const std::vector<std::pair<std::string, std::string>>& variables) {
  std::vector<std::string> entries;
  for (const std::string& entry : environment.entries()) {
    std::string_view name = std::string_view(entry).substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& variable : variables) replaced = replaced || name == variable.first;
    if (!replaced) entries.push_back(entry);
  }
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  return entries;
}

}  // namespace

ShellOptions parseShellOptions(const command::ParsedCommand&) { return {}; }

void runShell(context::Context& context, const ShellOptions&) {
  const std::filesystem::path folder = context.paths.currentFolder();
  ProjectData data = readProjectData(folder);
  // An empty link names no sandbox: its variables then name no folder.
  store::Sandbox sandbox =
      data.Sandbox.empty() ? store::Sandbox{} : store::ReadSandboxData(context, data.Sandbox);

  platform::StartOptions command =
      createNewTerminalCommand(platform::GetCurrentOs(), context.environment, folder.string());
  // A bare name ("bash") is looked up on the search path, as a shell would.
  if (std::filesystem::path found =
          platform::findProgram(command.program.string(), context.environment.value("PATH"));
      !found.empty()) {
    command.program = found;
  }
  command.environment = withVariables(
      context.environment, {{"JAVA_HOME", store::GetDistroJdkPath(context, sandbox.Distro).string()},
                            {"ZOLT_HOME", store::GetSandboxHomePath(context, data.Sandbox).string()}});
  context.terminal.flush();
  // From before the start, so that no interrupt typed early can end the tool;
  // the child starts with every signal at its default action all the same.
  platform::KeyboardSignalsIgnored shellsSignals;
  platform::StartResult started = context.processes.Start(command);
  if (!started.ok())
    terminal::Fatal(started.error.empty() ? std::string("not started") : started.error,
                    "Could not start new shell");
  context.err(fmt::format("Started new project shell with PID {}.\n", started.child->pid()));
  context.terminal.flush();
  started.child->wait();
  context.err("Project shell has finished.\n");
}

command::Command shellCommand() {
  return {
      .name = "shell",
      .usage = "Creates a new shell with project environment variables",
      .needs = {command::Needs::ProjectFolder},
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runShell(context, parseShellOptions(parsed)); },
  };
}

}  // namespace kovane::commands::project
