/*
 * Builds the `create` command, which passes its options to the wizard that makes a sandbox.
 * Parsing needs the context as well as the command line, because the path of a local distribution
 * archive is resolved from the current folder. The --distro-file flag and the reading of its value
 * are separate functions, so that another command can offer the same option.
 */
#include "kovane/commands/sandbox/create.hpp"

#include "kovane/context/context.hpp"
#include "kovane/files/current_folder.hpp"
#include "kovane/store/sandbox_creation.hpp"

namespace kovane::commands::sandbox {

// The flag's name must match the one distroFileOf reads, as the two are tied together by that text
// alone.
command::Flag distroFileFlag() {
  return {.names = "distro-file",
          .usage = "Install the distribution from this archive",
          .kind = command::Flag::Kind::Text,
          .hidden = true,
          .description =
              "Installs the distribution from a local archive instead of downloading it: no version "
              "search and no download. Its name must be the long distribution name of the version it "
              "brings (kovane-zolt-linux-sdk-<version>.zip), which is then the version used (with "
              "--version, that version's). It gets every check of a download (top folder, hostile "
              "entries, free space) and goes into the distribution cache as a download does."};
}

std::filesystem::path distroFileOf(files::Paths& paths, const command::ParsedCommand& parsed) {
  const std::string text = parsed.text("distro-file");
  // Returns before resolving, so an empty path keeps its meaning of no archive given and is not
  // turned into a path based on the current folder.
  if (text.empty()) return {};
  return files::resolveFromCurrentFolder(paths, text);
}

CreateOptions parseCreateOptions(context::Context& context, const command::ParsedCommand& parsed) {
  CreateOptions options;
  options.version = parsed.text("version");
  options.name = parsed.arg(0);
  options.distroFile = distroFileOf(context.paths, parsed);
  return options;
}

// A missing name or version is not checked here; the values go to the wizard as they were parsed.
void runCreate(context::Context& context, const CreateOptions& options) {
  store::SandboxCreateWizard(context, options.name, options.version, true, options.distroFile);
}

command::Command createCommand() {
  return {
      .name = "create",
      .usage = "Create a new sandbox.",
      .flags =
          {
              {.names = "version, v",
               .usage = "Use specific distro version.",
               .kind = command::Flag::Kind::Text,
               .valueHint = command::ValueHint::DistroVersion},
              distroFileFlag(),
          },
      .action =
          [](context::Context& context, const command::ParsedCommand& parsed) {
            runCreate(context, parseCreateOptions(context, parsed));
          },
  };
}

}  // namespace kovane::commands::sandbox
