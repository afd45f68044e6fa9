#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "kovane/context/context.hpp"
#include "kovane/json/json_writer.hpp"
#include "kovane/remote/duration.hpp"
#include "kovane/remote/task.hpp"
#include "kovane/terminal/output_mode.hpp"
#include "kovane/util/quoted_text.hpp"

namespace kovane::remote {

// What a command prints once its server task has ended, on standard error: for
// a failed task `failedPrefix` and the task's progress info (control characters
// escaped) as one line, for a
// finished one the line `finishedLine` makes of the elapsed time ("1m5s"), for
// a task given up on no line at all; then the record in every case. For
// programs (terminal/output_mode.hpp) only a finished task's record is printed,
// on standard output; the failure line stays.
template <class T>
void printTaskOutcome(context::Context& context, const TaskStatus& status, std::string_view failedPrefix,
                      const std::function<std::string(const std::string& elapsed)>& finishedLine,
                      const T& record) {
  if (status.State == "FAILED") {
    context.err(std::string(failedPrefix) + util::escapeControls(status.Progress.Info) + "\n");
  } else if (status.State == "FINISHED") {
    terminal::progressLine(context.terminal, context.environment,
                           finishedLine(formatDuration(TimeFromNow(context, status.StartTime))));
  }
  if (!terminal::jsonOutput(context.environment)) {
    terminal::printRecord(context.terminal, record);
  } else if (status.State == "FINISHED") {
    terminal::printResult(context.terminal, context.environment, record);
  }
}

}  // namespace kovane::remote
