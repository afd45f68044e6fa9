#include "kovane/commands/system/info.hpp"

#include "kovane/commands/remote/auth_flag.hpp"

namespace kovane::commands::system {

InfoOptions parseInfoOptions(const cli::ParsedCommand& parsed) {
  InfoOptions options;
  options.auth = parsed.text("auth");
  return options;
}

void runInfo(util::Context&, const InfoOptions&) {}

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
