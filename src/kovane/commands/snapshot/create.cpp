/*
 * Implements `snapshot create`: the parsed flags become a CreateOptions, which becomes a JSON
 * body, then a POST request, whose answer is read as a Snapshot. The state in that answer decides
 * whether the command finishes its progress line and prints the record.
 */
#include "kovane/commands/snapshot/create.hpp"

#include "kovane/commands/snapshot/records.hpp"
#include "kovane/context/context.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/response.hpp"
#include "kovane/terminal/output_mode.hpp"

namespace kovane::commands::snapshot {

CreateOptions parseCreateOptions(const command::ParsedCommand& parsed) {
  CreateOptions options;
  options.repo = parsed.text("repo");
  options.auth = parsed.text("auth");
  return options;
}

// An empty repo leaves the key out, so the body is `{}`. The explicit object() matters for that: a
// default-constructed nlohmann json is null and would be written as `null`.
nlohmann::json snapshotBody(const CreateOptions& options) {
  nlohmann::json body = nlohmann::json::object();
  if (!options.repo.empty()) body["repositoryId"] = options.repo;
  return body;
}

http::HttpRequest createNewRequest(context::Context& context, const CreateOptions& options) {
  return remote::CreateRequest(context, options.auth, "POST", "repo/snapshot",
                               json::encodeRequestBody(snapshotBody(options)));
}

void runCreate(context::Context& context, const CreateOptions& options) {
  http::HttpRequest request = createNewRequest(context, options);
  // The exact, case-sensitive state "SUCCESS" is the one value that leads on to the output below.
  Snapshot result = remote::fetchRecord<Snapshot>(context, request, "Creating snapshot");
  // Any other state prints nothing: "Creating snapshot..." stays the last output.
  if (result.state != "SUCCESS") return;
  // Completes the line begun with the "Creating snapshot" label, so it has to come before the
  // record.
  terminal::progressLine(context.terminal, context.environment, "Done\n");
  terminal::printResult(context.terminal, context.environment, result);
}

command::Command createCommand() {
  return {
      .name = "create",
      .usage = "Stores a snapshot of the current state of the repository.",
      .flags =
          {
              {.names = "repo, r",
               .usage = "The name of the repository to snapshot",
               .kind = command::Flag::Kind::Text},
          },
      .needs = {command::Needs::Remote},
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runCreate(context, parseCreateOptions(parsed)); },
  };
}

}  // namespace kovane::commands::snapshot
