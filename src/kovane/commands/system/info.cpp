#include "kovane/commands/system/info.hpp"

#include "kovane/commands/common/json_writer.hpp"
#include "kovane/commands/common/request.hpp"
#include "kovane/commands/common/response.hpp"
#include "kovane/commands/remote/auth_flag.hpp"

namespace kovane::commands::system {

InfoOptions parseInfoOptions(const cli::ParsedCommand& parsed) {
  InfoOptions options;
  options.auth = parsed.text("auth");
  return options;
}

void runInfo(util::Context& context, const InfoOptions& options) {
  util::HttpRequest request = common::CreateRequest(context, options.auth, "GET", infoUrl);
  InfoResponse info = common::FetchRecord<InfoResponse>(context, request, "Loading");
  common::PrintRecord(context, info);
}

cli::Command infoCommand() {
  return {
      .name = "info",
      .aliases = {"i"},
      .usage = "Zolt distribution info",
      .flags =
          {
              remote::authFlag(),
          },
      .action = [](util::Context& context,
                   const cli::ParsedCommand& parsed) { runInfo(context, parseInfoOptions(parsed)); },
  };
}

}  // namespace kovane::commands::system
