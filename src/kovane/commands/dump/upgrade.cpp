/*
 * Starts a server task that upgrades an existing dump and tells which version it went from and to.
 * runUpgrade settles the name, builds the request, and then either shows it or hands it on to be
 * started. Unlike loading, it asks for no confirmation first.
 */
#include "kovane/commands/dump/upgrade.hpp"

#include "kovane/command/dry_run_flag.hpp"
#include "kovane/command/no_wait_flag.hpp"
#include "kovane/commands/dump/dump_name.hpp"
#include "kovane/commands/dump/dump_records.hpp"
#include "kovane/json/json_writer.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/request_plan.hpp"
#include "kovane/remote/task.hpp"
#include "kovane/remote/task_leaf.hpp"
#include "kovane/remote/task_outcome.hpp"
#include "kovane/util/quoted_text.hpp"

namespace kovane::commands::dump {

UpgradeOptions parseUpgradeOptions(const command::ParsedCommand& parsed) {
  UpgradeOptions options;
  options.name = parsed.text("d");
  options.noWait = parsed.boolean("no-wait");
  options.dryRun = parsed.boolean("dry-run");
  options.auth = parsed.text("auth");
  return options;
}

http::HttpRequest createUpgradeRequest(context::Context& context, const UpgradeOptions& options,
                                       const std::string& name) {
  // The name is the only content of the body; the other options steer this tool and not the server
  // task.
  nlohmann::json body = {{"name", name}};
  return remote::CreateRequest(context, options.auth, "POST", "system/upgrade",
                               json::encodeRequestBody(body));
}

void runUpgrade(context::Context& context, const UpgradeOptions& options) {
  // The name is settled first because the request carries it. False means that it must belong to a
  // dump that exists.
  std::string name = ensureNameFlag(context, options.name, false);
  http::HttpRequest request = createUpgradeRequest(context, options, name);
  // Leaves before the task is started, so a dry run changes nothing on the server, whatever
  // no-wait says.
  if (options.dryRun) return remote::showRequestPlan(context, request);
  // The no-wait choice is passed along here, where runLoad branches on it itself because it has
  // extra parameters to prepare for following.
  remote::startFollowAndPrintTask<UpgradeResult>(
      context, request, options.noWait, "Upgrading dump",
      "Failed to upgrade dump: ", [](const UpgradeResult& result, const std::string& elapsed) {
        // Version texts come from the server, so control characters are escaped before they reach
        // the terminal.
        std::string initial = util::escapeControlsInLine(result.initialVersion);
        // Compares the versions as received, not the escaped texts. Equal versions, say "8" and
        // "8", mean there was nothing to upgrade, and the elapsed time is left out of that
        // message.
        if (result.initialVersion == result.upgradedVersion) {
          return "You already have the latest version '" + initial + "'\n";
        }
        return "Upgraded from version '" + initial + "' to '" +
               util::escapeControlsInLine(result.upgradedVersion) + "' in " + elapsed + "\n";
      });
}

command::Command upgradeCommand() {
  return {
      .name = "upgrade",
      .aliases = {"up"},
      .usage = "Upgrade a dump.",
      .flags =
          {
              {.names = "d", .usage = "Dump name.", .kind = command::Flag::Kind::Text},
              command::noWaitFlag(),
              command::dryRunFlag(),
          },
      .needs = {command::Needs::Remote},
      .action =
          [](context::Context& context, const command::ParsedCommand& parsed) {
            runUpgrade(context, parseUpgradeOptions(parsed));
          },
  };
}

}  // namespace kovane::commands::dump
