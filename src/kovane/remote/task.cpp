#include "kovane/remote/task.hpp"

#include <optional>
#include <thread>

#include "kovane/context/context.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/task_id.hpp"
#include "kovane/remote/task_timeout.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/terminal/output_mode.hpp"
#include "kovane/terminal/progress_bar.hpp"
#include "kovane/util/quoted_text.hpp"

namespace kovane::remote {
namespace {

[[noreturn]] void failOnUnusableTaskId(const std::string& taskId) {
  throw platform::ProcessExit(1, "The server gave an unusable task id: " + util::quotedText(taskId) + "\n");
}

constexpr std::int64_t nanosPerSecond = 1000000000;

// Whole seconds since 1970, to the nearest second with halves up.
std::int64_t roundedSeconds(std::int64_t seconds, std::int64_t nanoseconds) {
  return seconds + (nanoseconds >= nanosPerSecond / 2 ? 1 : 0);
}

std::int64_t nowNanoseconds(context::Context& context) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(context.clock.now().time_since_epoch()).count();
}

double secondsSince(context::Context& context, const json::Timestamp& start) {
  std::int64_t now = nowNanoseconds(context);
  std::int64_t nowSeconds = now / nanosPerSecond;
  double nowFraction = static_cast<double>(now % nanosPerSecond) / 1e9;
  return static_cast<double>(nowSeconds - start.unixSeconds()) + nowFraction -
         static_cast<double>(start.nanoseconds()) / 1e9;
}

}  // namespace

std::int64_t progressPercent(std::uint32_t current, std::uint32_t total) {
  if (total == 0) return 0;
  // The division comes first and the product is cut, so 29 of 100 gives 28: 0.29 * 100 is just
  // below 29 in a double. A Current above Total gives more than 100.
  return static_cast<std::int64_t>(static_cast<double>(current) / static_cast<double>(total) * 100.0);
}

std::chrono::seconds TimeFromNow(context::Context& context, const json::Timestamp& start) {
  std::int64_t now = nowNanoseconds(context);
  std::int64_t nowSeconds = now / nanosPerSecond;
  std::int64_t nowFraction = now % nanosPerSecond;
  if (nowFraction < 0) {
    nowFraction += nanosPerSecond;
    --nowSeconds;
  }
  return std::chrono::seconds(roundedSeconds(nowSeconds, nowFraction) -
                              roundedSeconds(start.unixSeconds(), start.nanoseconds()));
}

TaskStatus fetchTaskStatus(context::Context& context, const std::string& taskId, const std::string& user,
                           const std::string& pass, const TaskTiming& timing) {
  http::HttpRequest request = doCreateRequest(context, "GET", taskStatusPath(taskId), user, pass);
  http::HttpResponse response = SendRequest(context, request, "", timing.statusLimit);
  TaskStatus status;
  ParseResponse(context, response, status);
  return status;
}

void displayTaskProgress(context::Context& context, const std::string& taskId, const std::string& message,
                         const std::string& user, const std::string& pass, std::promise<TaskStatus>& handOff,
                         const TaskTiming& timing) {
  std::optional<terminal::ProgressBar> bar;
  try {
    // Results for programs are followed without a bar, and so without the empty line that ends one.
    const bool drawn = !terminal::jsonOutput(context.environment);
    if (drawn) {
      bar.emplace(context.terminal, message + " ", 100, timing.redrawInterval);
      bar->start();
    }
    TaskStatus status;
    std::optional<json::Timestamp> firstAnswer;
    for (;;) {
      context.clock.sleepFor(timing.pollInterval);
      status = fetchTaskStatus(context, taskId, user, pass, timing);
      // A task reported without a start time is timed from its first answer,
      // not from the zero timestamp.
      if (!firstAnswer) firstAnswer = json::Timestamp::fromTimePoint(context.clock.now());
      if (status.StartTime.isZero()) status.StartTime = *firstAnswer;
      if (status.State == "FAILED") {
        if (drawn) context.err("\n");
        break;
      }
      if (status.State == "RUNNING") {
        std::int64_t percent = progressPercent(status.Progress.Current, status.Progress.Total);
        if (bar && percent != bar->value()) bar->setValue(percent);
      } else if (status.State == "WAITING") {
        if (timing.waitingLimit && secondsSince(context, status.StartTime) >
                                       std::chrono::duration<double>(*timing.waitingLimit).count()) {
          context.err("Timeout waiting for a task\n");
          break;
        }
      } else if (status.State == "FINISHED") {
        if (bar) bar->setValue(100);
        break;
      }
    }
    if (bar) bar->finish();
    handOff.set_value(std::move(status));
  } catch (...) {
    // The bar's line is ended, so that the error that follows starts a line of its own.
    if (bar) bar->finish();
    handOff.set_exception(std::current_exception());
  }
}

std::string startTask(context::Context& context, const http::HttpRequest& request, const TaskTiming& timing) {
  http::HttpResult result = SendRequestCustom(context, request, "", timing.startLimit);
  if (!result.ok()) terminal::Fatal(result.error.empty() ? "no answer" : result.error, "Request error");
  TaskResponse started;
  ParseResponse(context, *result.response, started);
  if (started.TaskId.empty()) throw platform::ProcessExit(1, "The server gave no task id\n");
  if (!isUsableTaskId(started.TaskId)) failOnUnusableTaskId(started.TaskId);
  return started.TaskId;
}

void startTaskWithoutWaiting(context::Context& context, const http::HttpRequest& request,
                             const TaskTiming& timing) {
  // The limit the script's later `task wait` will keep is checked now, before the task is started.
  withTaskTimeout(context, timing);
  TaskResponse started{startTask(context, request, timing)};
  // The script reuses the id it reads: it must be one line of plain text.
  if (hasControlCharacters(started.TaskId)) failOnUnusableTaskId(started.TaskId);
  if (terminal::jsonOutput(context.environment)) {
    terminal::printResult(context.terminal, context.environment, started);
  } else {
    context.out(started.TaskId + "\n");
  }
}

TaskStatus waitForTask(context::Context& context, const std::string& taskId, std::string_view message,
                       const std::string& user, const std::string& pass, const TaskTiming& timing) {
  TaskTiming limited = withTaskTimeout(context, timing);
  std::promise<TaskStatus> handOff;
  std::future<TaskStatus> finalStatus = handOff.get_future();
  std::thread poller(
      [&] { displayTaskProgress(context, taskId, std::string(message), user, pass, handOff, limited); });
  finalStatus.wait();
  poller.join();
  return finalStatus.get();
}

TaskStatus followTask(context::Context& context, const http::HttpRequest& request, std::string_view message,
                      const TaskParams& params, const TaskTiming& timing) {
  // An unusable task timeout ends the command before the task is started.
  TaskTiming limited = withTaskTimeout(context, timing);
  std::string taskId = startTask(context, request, limited);

  auto entry = [&](const char* name) {
    auto it = params.find(name);
    return it == params.end() ? std::string{} : it->second;
  };
  std::string user = entry("user");
  std::string pass = entry("pass");
  if ((user.empty() || pass.empty()) && request.basicAuth) {
    if (user.empty()) user = request.basicAuth->user;
    if (pass.empty()) pass = request.basicAuth->password;
  }

  return waitForTask(context, taskId, message, user, pass, limited);
}

}  // namespace kovane::remote
