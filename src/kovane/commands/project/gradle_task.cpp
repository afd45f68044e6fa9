#include "kovane/commands/project/gradle_task.hpp"

#include <fmt/format.h>

#include "kovane/commands/project/project_folder.hpp"
#include "kovane/commands/project/sandbox_link.hpp"
#include "kovane/context/context.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/platform/process_runner.hpp"
#include "kovane/store/distro.hpp"
#include "kovane/store/store.hpp"
#include "kovane/terminal/console.hpp"

namespace kovane::commands::project {

platform::StartOptions gradleTaskOptions(context::Context& context, const ProjectData& data,
                                         std::string_view task) {
  store::Sandbox sandbox = store::ReadSandboxData(context, data.Sandbox);
  return {
      .program = getOsGradlewFile(),
      .arguments = {std::string(task),
                    fmt::format("-Dorg.gradle.java.home={}",
                                store::GetDistroJdkPath(context, sandbox.Distro).string()),
                    fmt::format("-Dzolt.home={}", store::GetSandboxHomePath(context, data.Sandbox).string())},
  };
}

int runGradleTask(context::Context& context, const ProjectData& data, std::string_view task,
                  std::string_view message) {
  platform::StartOptions options = gradleTaskOptions(context, data, task);
  context.err(message);
  context.err("\n");
  context.terminal.flush();
  platform::StartResult started = context.processes.Start(options);
  if (!started.ok()) {
    terminal::Fatal(started.error.empty() ? std::string("not started") : started.error,
                    fmt::format("Could not start process: {}", options.program.string()));
  }
  return started.child->wait();
}

std::optional<ProjectTaskRun> runProjectTask(context::Context& context,
                                             const std::optional<std::string>& sandboxArgument,
                                             const ProjectTask& task,
                                             const std::function<void()>& beforeTask) {
  std::optional<ProjectData> data =
      ensureProjectDataExists(context, sandboxArgument, context.paths.currentFolder(), task.creationQuestion);
  if (!data) return std::nullopt;
  if (beforeTask) beforeTask();
  int status =
      runGradleTask(context, *data, task.name, fmt::format("{} '{}'...", task.announcement, data->Sandbox));
  return ProjectTaskRun{std::move(*data), status};
}

std::optional<int> buildProject(context::Context& context,
                                const std::optional<std::string>& sandboxArgument) {
  std::optional<ProjectTaskRun> run = runProjectTask(
      context, sandboxArgument,
      {"build", "A sandbox is required for your project, create one?", "Building using sandbox"});
  if (!run) return std::nullopt;
  return run->status;
}

std::optional<std::string> sandboxArgument(const command::ParsedCommand& parsed) {
  if (parsed.args().empty()) return std::nullopt;
  return parsed.args().front();
}

void endWithTaskStatus(int status) {
  // Thrown as an exception, so the callers' destructors run on the way out.
  if (status != 0) throw platform::ProcessExit(status);
}

}  // namespace kovane::commands::project
