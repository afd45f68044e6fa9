/*
 * Checks a name and a URL given on the command line and appends them to the saved remotes. Parsing
 * refuses blank arguments; the run step then checks the name, normalizes the URL and looks for a
 * duplicate, and writes only when all three pass. The remote in use is left as it was.
 */
#include "kovane/commands/remote/add.hpp"

#include <fmt/format.h>

#include "kovane/commands/remote/remote_name_arg.hpp"
#include "kovane/platform/process_exit.hpp"
#include "kovane/remote/marshalled_url.hpp"
#include "kovane/remote/remotes_file.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/util/text.hpp"

namespace kovane::commands::remote {

AddOptions parseAddOptions(const command::ParsedCommand& parsed) {
  AddOptions options;
  options.name = ensureRemoteNameArg(parsed);
  options.url = parsed.arg(1);
  if (util::isBlank(options.url))
    throw platform::ProcessExit(1, "No URL given: give it as the second argument\n");
  return options;
}

void runAdd(context::Context& context, const AddOptions& options) {
  if (auto refusal = kovane::remote::validateRemoteName(options.name))
    terminal::Fatal(*refusal, "Could not add the remote:");
  std::string error;
  auto url = kovane::remote::normalizedRemoteUrl(options.url, error);
  // The URL is echoed without its user info, so a password typed into it is not printed. `Fatal`
  // has to end the command, as `*url` is read below unchecked.
  if (!url) terminal::Fatal(error, "Not a valid url: " + kovane::remote::withoutUserInfo(options.url));
  kovane::remote::Remotes remotes = kovane::remote::readRemotes(context);
  if (remotes.find(options.name) != nullptr)
    terminal::Fatal(fmt::format("remove it first with kovane remote remove {}", options.name),
                    fmt::format("Remote '{}' exists already:", options.name));
  // No user and no login yet: `show` reports "none stored" for such an entry.
  remotes.remotes.push_back({options.name, *url, {}, {}});
  kovane::remote::writeRemotes(context, remotes);
  context.err(fmt::format("Added remote '{}' ({})\n", options.name, *url));
}

command::Command addCommand() {
  return {
      .name = "add",
      .usage = "Add a named remote",
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runAdd(context, parseAddOptions(parsed)); },
      .argsUsage = "NAME URL",
      .description =
          "NAME follows the rules of sandbox names. URL takes the forms of `KOVANE_CLI_REMOTE_URL` "
          "(`http://` is put in front of one without a scheme) and carries no credentials.",
  };
}

}  // namespace kovane::commands::remote
