/*
 * Implements `task wait`: it resolves the credentials, follows the task until it ends, then
 * decodes the result and prints the outcome. The steps build on each other, since decoding and
 * printing both work on the final status that waitForTask returns.
 */
#include "kovane/commands/task/wait.hpp"

#include <nlohmann/json.hpp>

#include "kovane/commands/task/task_id.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/task.hpp"
#include "kovane/remote/task_outcome.hpp"

namespace kovane::commands::task {

WaitOptions parseWaitOptions(const command::ParsedCommand& parsed) {
  WaitOptions options;
  options.id = ensureTaskIdArg(parsed);
  options.auth = parsed.text("auth");
  return options;
}

void runWait(context::Context& context, const WaitOptions& options) {
  // Resolved up front because waitForTask takes a user and a password, not the auth text.
  remote::Credentials credentials = remote::requestCredentials(context, options.auth);
  remote::TaskStatus status =
      remote::waitForTask(context, options.id, "Waiting for task", credentials.user, credentials.password);
  // Which command started the task is not known here, so its result is kept as the server wrote it.
  nlohmann::json result;
  // Must run before the outcome is printed, as it fills the result passed there.
  remote::decodeTaskResult(status, result);
  // The callback supplies the heading for a finished task: an elapsed text of "1m5s" gives
  // "Finished in 1m5s:" and a line break.
  remote::printTaskOutcome(
      context, status,
      "Task failed: ", [](const std::string& elapsed) { return "Finished in " + elapsed + ":\n"; }, result);
}

command::Command waitCommand() {
  return {
      .name = "wait",
      .usage = "Follow a server task until it ends",
      .needs = {command::Needs::Remote},
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runWait(context, parseWaitOptions(parsed)); },
      .argsUsage = "ID",
      .description =
          "Draws the bar of the command that started the task, labelled `Waiting for task`, and ends as "
          "it would: `Task failed: <info>`, or `Finished in 1m5s:` and the task's result as the server "
          "gave it (object keys sorted, since the starting command is not known).",
  };
}

}  // namespace kovane::commands::task
