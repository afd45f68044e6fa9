#pragma once

#include <chrono>
#include <cstdint>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "kovane/context/context_fwd.hpp"
#include "kovane/http/http_client.hpp"
#include "kovane/json/json_reader.hpp"
#include "kovane/json/record.hpp"
#include "kovane/json/timestamp.hpp"
#include "kovane/remote/response.hpp"

namespace kovane::remote {

// The answer to a request that starts a server task.
struct TaskResponse {
  std::string TaskId{};
  KOVANE_FIELDS(TaskResponse, TaskId)
};

struct TaskProgress {
  std::uint32_t Current{};
  std::uint32_t Total{};
  // Free text while running; a finished task's result as JSON text.
  std::string Info{};
  KOVANE_FIELDS(TaskProgress, Current, Total, Info)
};

// A task's state as the task endpoint reports it.
struct TaskStatus {
  std::string Id{};
  std::string Description{};
  std::string Name{};
  // "WAITING", "RUNNING", "FINISHED" or "FAILED"; anything else counts as pending.
  std::string State{};
  std::string Application{};
  std::string User{};
  json::Timestamp StartTime{};
  TaskProgress Progress{};
  KOVANE_FIELDS(TaskStatus, Id, Description, Name, State, Application, User, StartTime, Progress)
};

// Explicit credentials for polling: "user" and "pass" entries, either may be missing.
using TaskParams = std::map<std::string, std::string>;

// The waits and limits of following a task; tests shorten them.
struct TaskTiming {
  std::chrono::milliseconds startLimit = std::chrono::minutes(3);
  std::chrono::milliseconds statusLimit = std::chrono::minutes(1);
  // Slept on the context's clock before each status request.
  std::chrono::milliseconds pollInterval = std::chrono::seconds(1);
  // How long a task may stay "WAITING" after its StartTime; nullopt: no limit.
  std::optional<std::chrono::milliseconds> waitingLimit = std::chrono::seconds(120);
  std::chrono::milliseconds redrawInterval = std::chrono::seconds(1);
};

// Sends the request that starts a task (no spinner) and gives the task's
// identifier. Ends the process with "Request error" when no answer comes, and
// as ParseResponse does on an answer other than 200.
std::string startTask(context::Context& context, const http::HttpRequest& request,
                      const TaskTiming& timing = {});

// For scripts that follow the task later (`task wait`): starts it and prints its
// identifier and a line end on standard output (for programs, the TaskResponse
// record), without following it.
void startTaskWithoutWaiting(context::Context& context, const http::HttpRequest& request,
                             const TaskTiming& timing = {});

// Follows a started task behind a progress bar labelled `message` until it is
// finished, failed or has waited too long, and returns the last status. Ends
// the process on transport failures and answers other than 200.
TaskStatus waitForTask(context::Context& context, const std::string& taskId, std::string_view message,
                       const std::string& user, const std::string& pass, const TaskTiming& timing = {});

// startTask, then waitForTask with the starting request's credentials, each
// replaced by its counterpart in `params` when given there.
TaskStatus followTask(context::Context& context, const http::HttpRequest& request, std::string_view message,
                      const TaskParams& params, const TaskTiming& timing = {});

// For a finished task with a non-empty Info, fills `target` from Info (ending
// the process with "Error parsing response " when it does not decode).
template <class T>
void decodeTaskResult(const TaskStatus& status, T& target) {
  if (status.State == "FINISHED" && !status.Progress.Info.empty()) {
    std::string error = json::decodeJson(status.Progress.Info, target);
    if (!error.empty()) failOnUndecodable(error);
  }
}

// followTask, then decodeTaskResult.
template <class T>
TaskStatus RunTaskWithParams(context::Context& context, const http::HttpRequest& request,
                             std::string_view message, T& target, const TaskParams& params,
                             const TaskTiming& timing = {}) {
  TaskStatus status = followTask(context, request, message, params, timing);
  decodeTaskResult(status, target);
  return status;
}

template <class T>
TaskStatus RunTask(context::Context& context, const http::HttpRequest& request, std::string_view message,
                   T& target, const TaskTiming& timing = {}) {
  return RunTaskWithParams(context, request, message, target, TaskParams{}, timing);
}

// The task's current status from "/task/" and the identifier on the active
// remote; ends the process when it cannot be had.
TaskStatus fetchTaskStatus(context::Context& context, const std::string& taskId, const std::string& user,
                           const std::string& pass, const TaskTiming& timing = {});

// Polls the task behind the progress bar and hands the last status over
// through `handOff` (or the exception that ended the polling, once the bar's
// line is ended). A status without a StartTime gets the time of the first
// answer, so that waiting and elapsed times count from there.
void displayTaskProgress(context::Context& context, const std::string& taskId, const std::string& message,
                         const std::string& user, const std::string& pass, std::promise<TaskStatus>& handOff,
                         const TaskTiming& timing = {});

// The bar's value for a running task: Current / Total * 100 cut toward zero, 0 when Total is 0.
std::int64_t progressPercent(std::uint32_t current, std::uint32_t total);

// The time from `start` to the context's now, both taken to the nearest whole
// second (halves up) before subtracting.
std::chrono::seconds TimeFromNow(context::Context& context, const json::Timestamp& start);

}  // namespace kovane::remote
