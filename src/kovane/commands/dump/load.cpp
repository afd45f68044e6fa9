/*
 * Starts a server task that loads a dump and reports how many repositories it brought in. runLoad
 * goes from confirmation to name to request, and then takes one of three ways: show the request,
 * start the task and leave, or start it and follow it to its result. The request is complete
 * before the ways part, so a dry run shows the same request that a real run would use.
 */
#include "kovane/commands/dump/load.hpp"

#include "kovane/command/dry_run_flag.hpp"
#include "kovane/command/no_wait_flag.hpp"
#include "kovane/commands/dump/dump_name.hpp"
#include "kovane/commands/dump/dump_records.hpp"
#include "kovane/context/context.hpp"
#include "kovane/json/json_writer.hpp"
#include "kovane/prompt/prompts.hpp"
#include "kovane/remote/auth.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/request_plan.hpp"
#include "kovane/remote/task.hpp"
#include "kovane/remote/task_leaf.hpp"
#include "kovane/remote/task_outcome.hpp"

namespace kovane::commands::dump {

LoadOptions parseLoadOptions(const command::ParsedCommand& parsed) {
  LoadOptions options;
  options.name = parsed.text("d");
  options.newAuth = parsed.text("new-auth");
  options.assumeYes = parsed.boolean("y");
  options.upgrade = parsed.boolean("upgrade");
  options.noWait = parsed.boolean("no-wait");
  options.dryRun = parsed.boolean("dry-run");
  options.auth = parsed.text("auth");
  return options;
}

http::HttpRequest createLoadRequest(context::Context& context, const LoadOptions& options,
                                    const std::string& name) {
  nlohmann::json body = {{"name", name}};
  // The key is sent only when the flag is set; without it the body is just the name, as in
  // {"name":"nightly"}.
  if (options.upgrade) body["upgrade"] = true;
  return remote::CreateRequest(context, options.auth, "POST", "system/load", json::encodeRequestBody(body));
}

void runLoad(context::Context& context, const LoadOptions& options) {
  // The test short-circuits, so -y skips the question altogether. It stands ahead of the dry-run
  // test, which means a dry run asks too unless -y is given.
  if (!options.assumeYes &&
      !prompt::PromptBool(
          context.prompter,
          "WARNING: This will delete all existing repositories that also present in the system-dump. "
          "Continue ?",
          false)) {
    return;
  }
  // Passing false asks for an existing dump. The name may come from a list rather than the flag,
  // so the code below uses this variable and not options.name.
  std::string name = ensureNameFlag(context, options.name, false);
  http::HttpRequest request = createLoadRequest(context, options, name);
  // This has to come before anything that starts the task; with both flags set, the dry run wins
  // over no-wait.
  if (options.dryRun) return remote::showRequestPlan(context, request);
  if (options.noWait) return remote::startTaskWithoutWaiting(context, request);
  // These go to the following of the task and are not part of the load request. They stay empty
  // without --new-auth.
  remote::TaskParams params;
  // Loading replaces repositories, and the credentials that hold in the new dump can be given here
  // for use while the task is followed.
  if (!options.newAuth.empty()) {
    remote::Credentials credentials = remote::EnsureAuth(context, options.newAuth, "--new-auth");
    params["user"] = credentials.user;
    params["pass"] = credentials.password;
  }
  remote::followAndPrintTask<LoadDumpResponse>(
      context, request, "Loading dump", "Failed to load dump: ",
      [](const LoadDumpResponse& result, const std::string& elapsed) {
        // With three repositories in the result the line begins "Loaded 3 repositories in",
        // followed by the elapsed time.
        return "Loaded " + std::to_string(json::countOf(result.repositories)) + " repositories in " +
               elapsed + ":\n";
      },
      params);
}

command::Command loadCommand() {
  return {
      .name = "load",
      .usage = "Import data from a dump.",
      .flags =
          {
              {.names = "d", .usage = "Dump name", .kind = command::Flag::Kind::Text},
              {.names = "new-auth, na",
               .usage = "Authentication token for basic authentication in a new dump (user:password)",
               .kind = command::Flag::Kind::Text,
               .secret = true},
              {.names = "y",
               .usage = "assume “Yes” as answer to all prompts and run non-interactively",
               .kind = command::Flag::Kind::Bool},
              {.names = "upgrade",
               .usage = "Upgrade the dump if necessary (default is false)",
               .kind = command::Flag::Kind::Bool},
              command::noWaitFlag(),
              command::dryRunFlag(),
          },
      .needs = {command::Needs::Remote},
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runLoad(context, parseLoadOptions(parsed)); },
  };
}

}  // namespace kovane::commands::dump
