#include "kovane/commands/dump/load.hpp"

#include "kovane/commands/common/json_writer.hpp"
#include "kovane/commands/common/request.hpp"
#include "kovane/commands/common/task.hpp"
#include "kovane/commands/common/task_outcome.hpp"
#include "kovane/commands/dump/dump_name.hpp"
#include "kovane/commands/dump/dump_records.hpp"
#include "kovane/commands/remote/auth.hpp"
#include "kovane/commands/remote/auth_flag.hpp"
#include "kovane/util/prompts.hpp"

namespace kovane::commands::dump {

LoadOptions parseLoadOptions(const cli::ParsedCommand& parsed) {
  LoadOptions options;
  options.name = parsed.text("d");
  options.newAuth = parsed.text("new-auth");
  options.assumeYes = parsed.boolean("y");
  options.upgrade = parsed.boolean("upgrade");
  options.auth = parsed.text("auth");
  return options;
}

util::HttpRequest createLoadRequest(util::Context& context, const LoadOptions& options,
                                    const std::string& name) {
  nlohmann::json body = {{"name", name}};
  if (options.upgrade) body["upgrade"] = true;
  return common::CreateRequest(context, options.auth, "POST", "system/load", common::EncodeRequestBody(body));
}

void runLoad(util::Context& context, const LoadOptions& options) {
  if (!options.assumeYes &&
      !util::PromptBool(
          context,
          "WARNING: This will delete all existing repositories that also present in the system-dump. "
          "Continue ?",
          false)) {
    return;
  }
  std::string name = ensureNameFlag(context, options.name, false);
  util::HttpRequest request = createLoadRequest(context, options, name);
  common::TaskParams params;
  if (!options.newAuth.empty()) {
    remote::Credentials credentials = remote::EnsureAuth(context, options.newAuth);
    params["user"] = credentials.user;
    params["pass"] = credentials.password;
  }
  LoadDumpResponse result;
  common::TaskStatus status = common::RunTaskWithParams(context, request, "Loading dump", result, params);
  common::PrintTaskOutcome(
      context, status, "Failed to load dump: ",
      [&result](const std::string& elapsed) {
        return "Loaded " + std::to_string(common::countOf(result.repositories)) + " repositories in " +
               elapsed + ":\n";
      },
      result);
}

cli::Command loadCommand() {
  return {
      .name = "load",
      .usage = "Import data from a dump.",
      .flags =
          {
              {.names = "d", .usage = "Dump name", .kind = cli::Flag::Kind::Text},
              {.names = "new-auth, na",
               .usage = "Authentication token for basic authentication in a new dump (user:password)",
               .kind = cli::Flag::Kind::Text,
               .secret = true},
              {.names = "y",
               .usage = "assume “Yes” as answer to all prompts and run non-interactively",
               .kind = cli::Flag::Kind::Bool},
              {.names = "upgrade",
               .usage = "Upgrade the dump if necessary (default is false)",
               .kind = cli::Flag::Kind::Bool},
              remote::authFlag(),
          },
      .action = [](util::Context& context,
                   const cli::ParsedCommand& parsed) { runLoad(context, parseLoadOptions(parsed)); },
  };
}

}  // namespace kovane::commands::dump
