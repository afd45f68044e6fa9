#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kovane/commands/project/project_data.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::project {

// Prints the message, then runs the project's Gradle wrapper in the current
// folder with the task and the linked sandbox's Java runtime and server home
// as system properties, sharing the tool's environment and streams. Gives the
// wrapper's exit status (128 + the signal that ended it); a wrapper that cannot
// be started ends the process with status 1.
int runGradleTask(context::Context& context, const ProjectData& data, std::string_view task,
                  std::string_view message);

// Resolves the project's sandbox and runs the task "build": the wrapper's exit
// status, or nullopt when no sandbox was available and nothing ran.
std::optional<int> buildProject(context::Context& context, const std::optional<std::string>& sandboxArgument);

// A task's failure is the command's: a status other than 0 ends the process with it.
void endWithTaskStatus(int status);

}  // namespace kovane::commands::project
