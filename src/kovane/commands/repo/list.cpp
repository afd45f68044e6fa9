/*
 * Fetches the repositories from the server and prints them. The parsed `auth` text goes into a GET
 * request for `repo/list`, the answer is read into a `RepositoriesResult`, and that record goes
 * straight to the printer, which picks the form from the environment.
 */
#include "kovane/commands/repo/list.hpp"

#include "kovane/commands/repo/records.hpp"
#include "kovane/context/context.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/response.hpp"
#include "kovane/terminal/output_mode.hpp"

namespace kovane::commands::repo {

ListOptions parseListOptions(const command::ParsedCommand& parsed) {
  ListOptions options;
  // Handed on as given; `CreateRequest` receives it, so nothing is checked here.
  options.auth = parsed.text("auth");
  return options;
}

void runList(context::Context& context, const ListOptions& options) {
  http::HttpRequest request = remote::CreateRequest(context, options.auth, "GET", "repo/list");
  RepositoriesResult result = remote::fetchRecord<RepositoriesResult>(context, request, "Loading");
  // No line of its own: the listing starts right after "Loading...".
  terminal::printResult(context.terminal, context.environment, result);
}

command::Command listCommand() {
  return {
      .name = "list",
      .aliases = {"ls"},
      .usage = "List available repos",
      .needs = {command::Needs::Remote},
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runList(context, parseListOptions(parsed)); },
  };
}

}  // namespace kovane::commands::repo
