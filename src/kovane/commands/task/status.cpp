/*
 * Implements `task status`: it checks the id argument, fetches that task's record with a single
 * GET request and prints it. There is no loop here, so a task that is still running is shown in
 * its present state.
 */
#include "kovane/commands/task/status.hpp"

#include "kovane/commands/task/task_id.hpp"
#include "kovane/context/context.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/response.hpp"
#include "kovane/remote/task.hpp"
#include "kovane/remote/task_id.hpp"
#include "kovane/terminal/output_mode.hpp"

namespace kovane::commands::task {

StatusOptions parseStatusOptions(const command::ParsedCommand& parsed) {
  StatusOptions options;
  // Ends the process on a missing or unusable id, so runStatus gets an id that has passed the
  // check before it goes into the request path.
  options.id = ensureTaskIdArg(parsed);
  options.auth = parsed.text("auth");
  return options;
}

void runStatus(context::Context& context, const StatusOptions& options) {
  http::HttpRequest request =
      remote::CreateRequest(context, options.auth, "GET", remote::taskStatusPath(options.id));
  remote::TaskStatus status = remote::fetchRecord<remote::TaskStatus>(context, request, "");
  // The record is printed whatever state the task is in; a failed task gets no separate handling
  // here.
  terminal::printResult(context.terminal, context.environment, status);
}

command::Command statusCommand() {
  return {
      .name = "status",
      .usage = "Print a server task's record once",
      .needs = {command::Needs::Remote},
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runStatus(context, parseStatusOptions(parsed)); },
      .argsUsage = "ID",
      .description = "Prints the record as the server gives it and does not wait for the task to end.",
  };
}

}  // namespace kovane::commands::task
