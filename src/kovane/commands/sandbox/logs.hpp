#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "kovane/command/command.hpp"
#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::sandbox {

struct LogsOptions {
  std::string name;
  bool follow = false;
  // The last lines only; the whole log when empty.
  std::optional<std::size_t> lines;
};

// A value of -n that is no whole number of lines ends the process with status 1.
LogsOptions parseLogsOptions(const command::ParsedCommand& parsed);
// Prints a detached server's console log on standard output: the running
// sandbox's, else that of the only sandbox, else the one picked; with
// `follow`, what is added to it until Ctrl+C, or until the server's processes
// end when it is the running sandbox's.
void runLogs(context::Context& context, const LogsOptions& options);
command::Command logsCommand();

}  // namespace kovane::commands::sandbox
