/*
 * Assembles the whole command tree: the application's own settings, the command groups in a fixed
 * order, and the settings of the distribution cache. Once the tree is complete, provideNeeds walks
 * it and turns each command's declared needs into flags or into a check that runs before its
 * action. Commands thus only declare a need, and the wiring is done in one place. Nothing is run
 * while the tree is built; the actions get their context when they are called.
 */
#include "kovane/cli/command_tree.hpp"

#include "kovane/cli/application_identity.hpp"
#include "kovane/cli/doctor_project_checks.hpp"
#include "kovane/command/auth_flag.hpp"
#include "kovane/commands/app/app.hpp"
#include "kovane/commands/cms/cms.hpp"
#include "kovane/commands/doctor/doctor.hpp"
#include "kovane/commands/dump/dump.hpp"
#include "kovane/commands/export/export.hpp"
#include "kovane/commands/project/project.hpp"
#include "kovane/commands/project/project_folder.hpp"
#include "kovane/commands/remote/remote.hpp"
#include "kovane/commands/repo/repo.hpp"
#include "kovane/commands/sandbox/sandbox.hpp"
#include "kovane/commands/snapshot/snapshot.hpp"
#include "kovane/commands/system/system.hpp"
#include "kovane/commands/task/task.hpp"
#include "kovane/context/context.hpp"
#include "kovane/store/distro_cache.hpp"

namespace kovane::cli {
namespace {

// What each command needs, given once here rather than by every leaf.
void provideNeeds(command::Command& command) {
  // Needs are handled in the order listed, and each mention counts: naming Remote twice would add
  // its three flags twice.
  for (command::Needs need : command.needs) {
    switch (need) {
      case command::Needs::Remote:
        command.flags.reserve(command.flags.size() + 3);
        // These go after the command's own flags, which keep their places at the front.
        command.flags.push_back(command::authFlag());
        command.flags.push_back(command::remoteFlag());
        command.flags.push_back(command::authFileFlag());
        break;
      case command::Needs::ProjectFolder:
        // The old action moves into the new one, which first checks the current folder and then
        // calls it with the same arguments. If the check throws, the action does not run. The move
        // happens before the assignment, so the wrapper holds the original action and not itself.
        command.action = [action = std::move(command.action)](context::Context& context,
                                                              const command::ParsedCommand& parsed) {
          commands::project::ensureValidProjectFolder(context.paths.currentFolder());
          action(context, parsed);
        };
        break;
    }
  }
  // Goes down to every level, but needs are not inherited: a need declared on a group affects that
  // group alone, and each subcommand must name its own.
  for (command::Command& subcommand : command.subcommands) provideNeeds(subcommand);
}

}  // namespace

// Returns the tree by value, ready for use, with the needs already applied.
command::Command buildApplication(context::Context& context) {
  command::Command application{
      .usage = std::string(applicationUsage),
      .settings =
          {
              {.name = "KOVANE_CLI_NO_INPUT",
               .usage =
                   "Set and not empty: no question waits for an answer. A yes/no question takes its default "
                   "answer and says so on standard error; any other question ends the command with status 1 "
                   "before anything is sent or written, naming what answers it.",
               .whenUnset = "questions are asked"},
              {.name = "KOVANE_CLI_ASSUME_YES",
               .usage = "Set and not empty, with `KOVANE_CLI_NO_INPUT`: yes/no questions are answered yes.",
               .whenUnset = "their default answer"},
              {.name = "KOVANE_CLI_OUTPUT",
               .usage =
                   "`json` (exactly): standard output carries only the command's result, one compact JSON "
                   "document and a line end; no spinner, bar or progress line is drawn.",
               .whenUnset = "output for people"},
              {.name = "KOVANE_CLI_DEBUG",
               .usage =
                   "`http` (exactly): one line on standard error per HTTP request (method, URL without user "
                   "information, status, bytes sent and received, time), then its request and response "
                   "headers, with the values of Authorization, Proxy-Authorization, Cookie and Set-Cookie "
                   "written `<redacted>`; for git, one line per connection and per request sent in the "
                   "clear. `1`: the same, and before them, on lines `debug: ...`, the "
                   "decisions taken: the remote in use and where it came from, the credentials' source, the "
                   "certificates and proxy of each request, the distribution folder matched, and where the "
                   "running-sandbox record and its process identity were read.",
               .whenUnset = "no trace"},
              {.name = "KOVANE_CLI_TASK_TIMEOUT",
               .usage = "Seconds a server task may stay waiting, `0` for no limit; any other value ends the "
                        "command with status 1 before the task starts.",
               .whenUnset = "120"},
          },
  };
  // Moved in one by one: a list in braces would copy every group's whole tree.
  application.subcommands.reserve(12);
  application.subcommands.push_back(commands::snapshot::group());
  application.subcommands.push_back(commands::dump::group());
  application.subcommands.push_back(commands::export_::group());
  application.subcommands.push_back(commands::app::group());
  application.subcommands.push_back(commands::repo::group());
  application.subcommands.push_back(commands::cms::group());
  application.subcommands.push_back(commands::system::group());
  // This group takes the context while the tree is being built, unlike its neighbours, so the
  // context must exist before buildApplication is called.
  application.subcommands.push_back(commands::sandbox::group(context));
  application.subcommands.push_back(commands::project::group());
  application.subcommands.push_back(commands::task::group());
  application.subcommands.push_back(commands::remote::group());
  // The checks are handed over as a list, here with one item; another check would be added inside
  // the braces.
  application.subcommands.push_back(commands::doctor::doctorCommand({projectChecks}));
  // These follow the settings written out above. Each one is moved out of the list, so
  // cacheSettings() has to return a list of its own on every call; a shared one would be left with
  // emptied settings.
  for (command::Setting& setting : store::cacheSettings()) application.settings.push_back(std::move(setting));
  // Has to come after the last group is added, since a command added later would lack its flags
  // and folder check. It must also run just once per tree: a second pass would repeat the flags
  // and wrap the actions again.
  provideNeeds(application);
  return application;
}

}  // namespace kovane::cli
