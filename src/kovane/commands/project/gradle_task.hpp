#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kovane/command/command.hpp"
#include "kovane/commands/project/project_data.hpp"
#include "kovane/context/context_fwd.hpp"
#include "kovane/platform/process_runner.hpp"

namespace kovane::commands::project {

// Prints the message, then runs the project's Gradle wrapper in the current
// folder with the task and the linked sandbox's Java runtime and server home
// as system properties, sharing the tool's environment and streams. Gives the
// wrapper's exit status (128 + the signal that ended it); a wrapper that cannot
// be started ends the process with status 1.
int runGradleTask(context::Context& context, const ProjectData& data, std::string_view task,
                  std::string_view message);
// What runGradleTask starts: the wrapper, the task and the two system properties.
platform::StartOptions gradleTaskOptions(context::Context& context, const ProjectData& data,
                                         std::string_view task);

// One of the Gradle tasks the project leaves run: its name, the question asked
// when no sandbox exists yet, and what the line before it says, followed by the
// sandbox's name in quotes and "..." ("Building using sandbox 'demo'...").
struct ProjectTask {
  std::string_view name;
  std::string_view creationQuestion;
  std::string_view announcement;
};

// What running a project task gave: the project data it ran with and the wrapper's exit status.
struct ProjectTaskRun {
  ProjectData data;
  int status = 0;
};

// Links the project in the current folder to a sandbox (the argument's, else
// the linked one, else one picked or created), calls `beforeTask` and runs the
// task; nullopt when no sandbox was available and nothing ran.
std::optional<ProjectTaskRun> runProjectTask(context::Context& context,
                                             const std::optional<std::string>& sandboxArgument,
                                             const ProjectTask& task,
                                             const std::function<void()>& beforeTask = {});

// Resolves the project's sandbox and runs the task "build": the wrapper's exit
// status, or nullopt when no sandbox was available and nothing ran.
std::optional<int> buildProject(context::Context& context, const std::optional<std::string>& sandboxArgument);

// The sandbox a project leaf's first positional argument names, when it is given.
std::optional<std::string> sandboxArgument(const command::ParsedCommand& parsed);

// A task's failure is the command's: a status other than 0 ends the process with it.
void endWithTaskStatus(int status);

}  // namespace kovane::commands::project
