#pragma once

#include <string>
#include <string_view>

#include "kovane/http/http_client.hpp"
#include "kovane/remote/task.hpp"
#include "kovane/remote/task_outcome.hpp"

namespace kovane::remote {

// The rest of a leaf whose request starts a server task, once the request is
// built: the task followed behind a bar labelled `label`, its result decoded
// into a `Record` and the outcome printed (printTaskOutcome) with `failedPrefix`
// and the line `finishedLine(record, elapsed)` makes.
template <class Record, class FinishedLine>
void followAndPrintTask(context::Context& context, const http::HttpRequest& request, std::string_view label,
                        std::string_view failedPrefix, FinishedLine finishedLine,
                        const TaskParams& params = {}) {
  Record record;
  TaskStatus status = RunTaskWithParams(context, request, label, record, params);
  printTaskOutcome(
      context, status, failedPrefix,
      [&](const std::string& elapsed) { return finishedLine(record, elapsed); }, record);
}

// The same, or with `noWait` (the hidden `--no-wait`) only the task's id.
template <class Record, class FinishedLine>
void startFollowAndPrintTask(context::Context& context, const http::HttpRequest& request, bool noWait,
                             std::string_view label, std::string_view failedPrefix,
                             FinishedLine finishedLine) {
  if (noWait) return startTaskWithoutWaiting(context, request);
  followAndPrintTask<Record>(context, request, label, failedPrefix, finishedLine);
}

}  // namespace kovane::remote
