#include "kovane/commands/dump/upgrade.hpp"

#include "kovane/commands/common/json_writer.hpp"
#include "kovane/commands/common/request.hpp"
#include "kovane/commands/common/task.hpp"
#include "kovane/commands/common/task_outcome.hpp"
#include "kovane/commands/dump/dump_name.hpp"
#include "kovane/commands/dump/dump_records.hpp"
#include "kovane/commands/remote/auth_flag.hpp"

namespace kovane::commands::dump {

UpgradeOptions parseUpgradeOptions(const cli::ParsedCommand& parsed) {
  UpgradeOptions options;
  options.name = parsed.text("d");
  options.auth = parsed.text("auth");
  return options;
}

util::HttpRequest createUpgradeRequest(util::Context& context, const UpgradeOptions& options,
                                       const std::string& name) {
  nlohmann::json body = {{"name", name}};
  return common::CreateRequest(context, options.auth, "POST", "system/upgrade",
                               common::EncodeRequestBody(body));
}

void runUpgrade(util::Context& context, const UpgradeOptions& options) {
  std::string name = ensureNameFlag(context, options.name, false);
  util::HttpRequest request = createUpgradeRequest(context, options, name);
  UpgradeResult result;
  common::TaskStatus status = common::RunTask(context, request, "Upgrading dump", result);
  common::PrintTaskOutcome(
      context, status, "Failed to upgrade dump: ",
      [&result](const std::string& elapsed) {
        if (result.initialVersion == result.upgradedVersion) {
          return "You already have the latest version '" + result.initialVersion + "'\n";
        }
        return "Upgraded from version '" + result.initialVersion + "' to '" + result.upgradedVersion +
               "' in " + elapsed + "\n";
      },
      result);
}

cli::Command upgradeCommand() {
  return {
      .name = "upgrade",
      .aliases = {"up"},
      .usage = "Upgrade a dump.",
      .flags =
          {
              {.names = "d", .usage = "Dump name.", .kind = cli::Flag::Kind::Text},
              remote::authFlag(),
          },
      .action = [](util::Context& context,
                   const cli::ParsedCommand& parsed) { runUpgrade(context, parseUpgradeOptions(parsed)); },
  };
}

}  // namespace kovane::commands::dump
