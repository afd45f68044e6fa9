/*
 * Implements `snapshot list` and provides the listing that other snapshot commands build on.
 * listSnapshots does the request and the progress output and returns the record without printing
 * it; runList adds the printing.
 */
#include "kovane/commands/snapshot/list.hpp"

#include "kovane/commands/snapshot/records.hpp"
#include "kovane/context/context.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/response.hpp"
#include "kovane/terminal/output_mode.hpp"

namespace kovane::commands::snapshot {

ListOptions parseListOptions(const command::ParsedCommand& parsed) {
  ListOptions options;
  options.auth = parsed.text("auth");
  return options;
}

// Also used for choosing a snapshot by name and for the dry run of a deletion by date, so a change
// to its request or progress text shows in those commands too.
SnapshotList listSnapshots(context::Context& context, std::string_view authToken) {
  http::HttpRequest request = remote::CreateRequest(context, authToken, "GET", "repo/snapshot/list");
  SnapshotList list = remote::fetchRecord<SnapshotList>(context, request, "Loading snapshots");
  // Written once fetchRecord has returned, to finish the "Loading snapshots" line before a caller
  // prints or asks anything.
  terminal::progressLine(context.terminal, context.environment, "Done\n");
  return list;
}

void runList(context::Context& context, const ListOptions& options) {
  SnapshotList list = listSnapshots(context, options.auth);
  // The listing is the command's output: standard output, unlike every message.
  terminal::printResult(context.terminal, context.environment, list, terminal::Stream::Out);
}

command::Command listCommand() {
  return {
      .name = "list",
      .aliases = {"ls"},
      .usage = "Returns a list of existing snapshots with name and status.",
      .needs = {command::Needs::Remote},
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runList(context, parseListOptions(parsed)); },
  };
}

}  // namespace kovane::commands::snapshot
