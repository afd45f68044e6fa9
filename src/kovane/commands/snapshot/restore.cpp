/*
 * Implements `snapshot restore`: it completes the snapshot name, posts the restore request and
 * reports the answer. Unlike the create and delete commands it sends and parses in two separate
 * steps, because it needs its own timeout and its own message for a failed send. A failure
 * reported inside the answer is handled apart from a failed send.
 */
#include "kovane/commands/snapshot/restore.hpp"

#include <chrono>

#include "kovane/commands/snapshot/records.hpp"
#include "kovane/commands/snapshot/snapshot_choice.hpp"
#include "kovane/context/context.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/response.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/terminal/output_mode.hpp"
#include "kovane/util/quoted_text.hpp"

namespace kovane::commands::snapshot {

RestoreOptions parseRestoreOptions(const command::ParsedCommand& parsed) {
  RestoreOptions options;
  options.repo = parsed.text("repo");
  options.snapshot = parsed.text("snapshot");
  options.auth = parsed.text("auth");
  return options;
}

// "snapshotName" is written without a test, so the name has to be filled in before this is called;
// runRestore sees to that. "repository" is left out when no repo was given.
nlohmann::json restoreBody(const RestoreOptions& options) {
  nlohmann::json body = {{"snapshotName", options.snapshot}};
  if (!options.repo.empty()) body["repository"] = options.repo;
  return body;
}

http::HttpRequest createRestoreRequest(context::Context& context, const RestoreOptions& options) {
  return remote::CreateRequest(context, options.auth, "POST", "repo/snapshot/restore",
                               json::encodeRequestBody(restoreBody(options)));
}

void runRestore(context::Context& context, const RestoreOptions& given) {
  RestoreOptions options = given;
  // Works on the local copy and must come before the request is built, since the body takes the
  // name from these options. A name given with the flag is kept as it is.
  ensureSnapshotFlag(context, options.snapshot, options.auth);
  http::HttpRequest request = createRestoreRequest(context, options);
  // A restore may take long: five minutes, and a failed send is a request error.
  http::HttpResult sent =
      remote::SendRequestCustom(context, request, "Restoring snapshot", std::chrono::minutes(5));
  // Has to end the command: the response dereferenced below is there only after a successful send.
  if (!sent.ok()) terminal::Fatal(sent.error, "Request error");
  RestoreResult result;
  remote::ParseResponse(context, *sent.response, result);
  // The request was answered, but the server reports that the restore failed. Its message then
  // replaces "Done", and the full record is printed in both cases.
  if (result.failed) {
    // The newline is added after escaping, so it stays a real line break while control characters
    // in the server's message do not reach the terminal raw.
    context.err(util::escapeControls(result.message) + "\n");
  } else {
    terminal::progressLine(context.terminal, context.environment, "Done\n");
  }
  terminal::printResult(context.terminal, context.environment, result);
}

command::Command restoreCommand() {
  return {
      .name = "restore",
      .usage = "Restores a snapshot of a previous state of the repository.",
      .flags =
          {
              {.names = "repo, r",
               .usage = "The name of the repository to restore",
               .kind = command::Flag::Kind::Text},
              {.names = "snapshot, snap",
               .usage = "The name of the snapshot to restore",
               .kind = command::Flag::Kind::Text},
          },
      .needs = {command::Needs::Remote},
      .action =
          [](context::Context& context, const command::ParsedCommand& parsed) {
            runRestore(context, parseRestoreOptions(parsed));
          },
  };
}

}  // namespace kovane::commands::snapshot
