/*
 * Implements `system info`: one GET request to the information endpoint, whose answer is read into
 * an InfoResponse and printed.
 */
#include "kovane/commands/system/info.hpp"

#include "kovane/context/context.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/response.hpp"
#include "kovane/terminal/output_mode.hpp"

namespace kovane::commands::system {

InfoOptions parseInfoOptions(const command::ParsedCommand& parsed) {
  InfoOptions options;
  options.auth = parsed.text("auth");
  return options;
}

void runInfo(context::Context& context, const InfoOptions& options) {
  // infoUrl is an alias of remote::informationUrl, so the path is changed there and not in this
  // command.
  http::HttpRequest request = remote::CreateRequest(context, options.auth, "GET", infoUrl);
  InfoResponse info = remote::fetchRecord<InfoResponse>(context, request, "Loading");
  // No stream is named, so the record goes to standard error; `snapshot list` passes Stream::Out
  // to differ.
  terminal::printResult(context.terminal, context.environment, info);
}

command::Command infoCommand() {
  return {
      .name = "info",
      .aliases = {"i"},
      .usage = "Zolt distribution info",
      .needs = {command::Needs::Remote},
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runInfo(context, parseInfoOptions(parsed)); },
  };
}

}  // namespace kovane::commands::system
