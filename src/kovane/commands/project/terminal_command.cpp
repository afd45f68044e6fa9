#include "kovane/commands/project/terminal_command.hpp"

namespace kovane::commands::project {

platform::StartOptions createNewTerminalCommand(std::string_view os, const platform::Environment& environment,
                                                const std::string& currentFolder) {
  // The launchers' streams lead nowhere: a detached child's are on the null device.
  if (os == "mac") {
    return {.program = "open",
            .arguments = {"-F", "-n", "-b", "com.apple.Terminal", currentFolder},
            .detach = true};
  }
  if (os == "windows") {
    return {.program = "cmd", .arguments = {"/C", "start", "/d", currentFolder}, .detach = true};
  }
  std::string shell = environment.value("SHELL");
  return {.program = shell.empty() ? "bash" : shell, .arguments = {"--init-file", "'<(kovane)'"}};
}

}  // namespace kovane::commands::project
