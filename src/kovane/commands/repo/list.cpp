#include "kovane/commands/repo/list.hpp"

#include "kovane/commands/common/json_writer.hpp"
#include "kovane/commands/common/request.hpp"
#include "kovane/commands/common/response.hpp"
#include "kovane/commands/remote/auth_flag.hpp"
#include "kovane/commands/repo/records.hpp"

namespace kovane::commands::repo {

ListOptions parseListOptions(const cli::ParsedCommand& parsed) {
  ListOptions options;
  options.auth = parsed.text("auth");
  return options;
}

void runList(util::Context& context, const ListOptions& options) {
  util::HttpRequest request = common::CreateRequest(context, options.auth, "GET", "repo/list");
  RepositoriesResult result = common::FetchRecord<RepositoriesResult>(context, request, "Loading");
  // No line of its own: the listing starts right after "Loading...".
  common::PrintRecord(context, result);
}

cli::Command listCommand() {
  return {
      .name = "list",
      .aliases = {"ls"},
      .usage = "List available repos",
      .flags =
          {
              remote::authFlag(),
          },
      .action = [](util::Context& context,
                   const cli::ParsedCommand& parsed) { runList(context, parseListOptions(parsed)); },
  };
}

}  // namespace kovane::commands::repo
