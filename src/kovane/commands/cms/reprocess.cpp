#include "kovane/commands/cms/reprocess.hpp"

#include "kovane/commands/remote/auth_flag.hpp"

namespace kovane::commands::cms {

ReprocessOptions parseReprocessOptions(const cli::ParsedCommand& parsed) {
  ReprocessOptions options;
  options.path = parsed.text("path");
  options.skipChildren = parsed.boolean("skip-children");
  options.auth = parsed.text("auth");
  return options;
}

void runReprocess(util::Context&, const ReprocessOptions&) {}

cli::Command reprocessCommand() {
  return {
      .name = "reprocess",
      .usage = "Reprocesses content in the repository.",
      .flags =
          {
              {.names = "path",
               .usage = "Target content path to be reprocessed. Format: <branch-name>:<content-path>. e.g "
                        "'draft:/'",
               .kind = cli::Flag::Kind::Text},
              {.names = "skip-children",
               .usage = "Flag to skip processing of content children.",
               .kind = cli::Flag::Kind::Bool},
              remote::authFlag(),
          },
      .action =
          [](util::Context& context, const cli::ParsedCommand& parsed) {
            runReprocess(context, parseReprocessOptions(parsed));
          },
  };
}

}  // namespace kovane::commands::cms
