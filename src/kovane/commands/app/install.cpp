#include "kovane/commands/app/install.hpp"

#include "kovane/commands/remote/auth_flag.hpp"

namespace kovane::commands::app {

InstallOptions parseInstallOptions(const cli::ParsedCommand& parsed) {
  InstallOptions options;
  options.url = parsed.text("url");
  options.file = parsed.text("file");
  options.auth = parsed.text("auth");
  return options;
}

void runInstall(util::Context&, const InstallOptions&) {}

cli::Command installCommand() {
  return {
      .name = "install",
      .aliases = {"i"},
      .usage = "Install an application from URL or file",
      .flags =
          {
              {.names = "url, u", .usage = "The URL of the application", .kind = cli::Flag::Kind::Text},
              {.names = "file, f", .usage = "Application file", .kind = cli::Flag::Kind::Text},
              remote::authFlag(),
          },
      .action = [](util::Context& context,
                   const cli::ParsedCommand& parsed) { runInstall(context, parseInstallOptions(parsed)); },
  };
}

}  // namespace kovane::commands::app
