#include "kovane/commands/snapshot/list.hpp"

#include "kovane/commands/common/json_writer.hpp"
#include "kovane/commands/common/request.hpp"
#include "kovane/commands/common/response.hpp"
#include "kovane/commands/remote/auth_flag.hpp"
#include "kovane/commands/snapshot/records.hpp"

namespace kovane::commands::snapshot {

ListOptions parseListOptions(const cli::ParsedCommand& parsed) {
  ListOptions options;
  options.auth = parsed.text("auth");
  return options;
}

SnapshotList listSnapshots(util::Context& context, std::string_view authToken) {
  util::HttpRequest request = common::CreateRequest(context, authToken, "GET", "repo/snapshot/list");
  SnapshotList list = common::FetchRecord<SnapshotList>(context, request, "Loading snapshots");
  context.err("Done\n");
  return list;
}

void runList(util::Context& context, const ListOptions& options) {
  SnapshotList list = listSnapshots(context, options.auth);
  // The listing is the command's output: standard output, unlike every message.
  common::PrintRecord(context, list, util::Stream::Out);
}

cli::Command listCommand() {
  return {
      .name = "list",
      .aliases = {"ls"},
      .usage = "Returns a list of existing snapshots with name and status.",
      .flags =
          {
              remote::authFlag(),
          },
      .action = [](util::Context& context,
                   const cli::ParsedCommand& parsed) { runList(context, parseListOptions(parsed)); },
  };
}

}  // namespace kovane::commands::snapshot
