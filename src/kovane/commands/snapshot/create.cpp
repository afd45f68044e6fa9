#include "kovane/commands/snapshot/create.hpp"

#include "kovane/commands/common/json_writer.hpp"
#include "kovane/commands/common/request.hpp"
#include "kovane/commands/common/response.hpp"
#include "kovane/commands/remote/auth_flag.hpp"
#include "kovane/commands/snapshot/records.hpp"

namespace kovane::commands::snapshot {

CreateOptions parseCreateOptions(const cli::ParsedCommand& parsed) {
  CreateOptions options;
  options.repo = parsed.text("repo");
  options.auth = parsed.text("auth");
  return options;
}

nlohmann::json snapshotBody(const CreateOptions& options) {
  nlohmann::json body = nlohmann::json::object();
  if (!options.repo.empty()) body["repositoryId"] = options.repo;
  return body;
}

util::HttpRequest createNewRequest(util::Context& context, const CreateOptions& options) {
  return common::CreateRequest(context, options.auth, "POST", "repo/snapshot",
                               common::EncodeRequestBody(snapshotBody(options)));
}

void runCreate(util::Context& context, const CreateOptions& options) {
  util::HttpRequest request = createNewRequest(context, options);
  Snapshot result = common::FetchRecord<Snapshot>(context, request, "Creating snapshot");
  // Any other state prints nothing: "Creating snapshot..." stays the last output.
  if (result.state != "SUCCESS") return;
  context.err("Done\n");
  common::PrintRecord(context, result);
}

cli::Command createCommand() {
  return {
      .name = "create",
      .usage = "Stores a snapshot of the current state of the repository.",
      .flags =
          {
              {.names = "repo, r",
               .usage = "The name of the repository to snapshot",
               .kind = cli::Flag::Kind::Text},
              remote::authFlag(),
          },
      .action = [](util::Context& context,
                   const cli::ParsedCommand& parsed) { runCreate(context, parseCreateOptions(parsed)); },
  };
}

}  // namespace kovane::commands::snapshot
