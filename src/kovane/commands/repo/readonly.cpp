#include "kovane/commands/repo/readonly.hpp"

#include "kovane/commands/remote/auth_flag.hpp"

namespace kovane::commands::repo {

ReadonlyOptions parseReadonlyOptions(const cli::ParsedCommand& parsed) {
  ReadonlyOptions options;
  options.repo = parsed.text("r");
  options.auth = parsed.text("auth");
  options.readOnly = parsed.arg(0);
  return options;
}

void runReadonly(util::Context&, const ReadonlyOptions&) {}

cli::Command readonlyCommand() {
  return {
      .name = "readonly",
      .usage = "Toggle read-only mode for server or single repository",
      .flags =
          {
              {.names = "r",
               .usage = "Single repository to toggle read-only mode for",
               .kind = cli::Flag::Kind::Text},
              remote::authFlag(),
          },
      .action = [](util::Context& context,
                   const cli::ParsedCommand& parsed) { runReadonly(context, parseReadonlyOptions(parsed)); },
  };
}

}  // namespace kovane::commands::repo
