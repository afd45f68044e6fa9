#include "kovane/commands/snapshot/restore.hpp"

#include <chrono>

#include "kovane/commands/common/json_writer.hpp"
#include "kovane/commands/common/request.hpp"
#include "kovane/commands/common/response.hpp"
#include "kovane/commands/remote/auth_flag.hpp"
#include "kovane/commands/snapshot/records.hpp"
#include "kovane/commands/snapshot/snapshot_choice.hpp"
#include "kovane/util/console.hpp"

namespace kovane::commands::snapshot {

RestoreOptions parseRestoreOptions(const cli::ParsedCommand& parsed) {
  RestoreOptions options;
  options.repo = parsed.text("repo");
  options.snapshot = parsed.text("snapshot");
  options.auth = parsed.text("auth");
  return options;
}

nlohmann::json restoreBody(const RestoreOptions& options) {
  nlohmann::json body = {{"snapshotName", options.snapshot}};
  if (!options.repo.empty()) body["repository"] = options.repo;
  return body;
}

util::HttpRequest createRestoreRequest(util::Context& context, const RestoreOptions& options) {
  return common::CreateRequest(context, options.auth, "POST", "repo/snapshot/restore",
                               common::EncodeRequestBody(restoreBody(options)));
}

void runRestore(util::Context& context, const RestoreOptions& given) {
  RestoreOptions options = given;
  ensureSnapshotFlag(context, options.snapshot, options.auth);
  util::HttpRequest request = createRestoreRequest(context, options);
  // A restore may take long: five minutes, and a failed send is a request error.
  util::HttpResult sent =
      common::SendRequestCustom(context, request, "Restoring snapshot", std::chrono::minutes(5));
  if (!sent.ok()) util::Fatal(context, sent.error, "Request error");
  RestoreResult result;
  common::ParseResponse(context, *sent.response, result);
  context.err(result.failed ? result.message + "\n" : std::string("Done\n"));
  common::PrintRecord(context, result);
}

cli::Command restoreCommand() {
  return {
      .name = "restore",
      .usage = "Restores a snapshot of a previous state of the repository.",
      .flags =
          {
              {.names = "repo, r",
               .usage = "The name of the repository to restore",
               .kind = cli::Flag::Kind::Text},
              {.names = "snapshot, snap",
               .usage = "The name of the snapshot to restore",
               .kind = cli::Flag::Kind::Text},
              remote::authFlag(),
          },
      .action = [](util::Context& context,
                   const cli::ParsedCommand& parsed) { runRestore(context, parseRestoreOptions(parsed)); },
  };
}

}  // namespace kovane::commands::snapshot
