#include "kovane/commands/dump/create.hpp"

#include <algorithm>

#include "kovane/command/no_wait_flag.hpp"
#include "kovane/commands/dump/dump_name.hpp"
#include "kovane/commands/dump/dump_records.hpp"
#include "kovane/json/json_writer.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/task.hpp"
#include "kovane/remote/task_leaf.hpp"
#include "kovane/remote/task_outcome.hpp"

namespace kovane::commands::dump {

CreateOptions parseCreateOptions(const command::ParsedCommand& parsed) {
  CreateOptions options;
  options.name = parsed.text("d");
  options.skipVersions = parsed.text("skip-versions");
  options.maxVersionAge = parsed.text("max-version-age");
  options.maxVersions = parsed.text("max-versions");
  options.noWait = parsed.boolean("no-wait");
  options.auth = parsed.text("auth");
  return options;
}

namespace {

// The skip-versions text switches the version history off unless it reads as "false".
bool includesVersions(const std::string& skipVersions) {
  // The match is exact and the answer is the inverse of the flag: "false" is found, so versions
  // are included, while "true" or "1" is not found, so they are left out. An empty text would also
  // count as not found, so the caller tests for it first.
  static constexpr std::string_view falseValues[] = {"0",     "f", "F",  "false", "False",
                                                     "FALSE", "n", "no", "No",    "NO"};
  return std::find(std::begin(falseValues), std::end(falseValues), skipVersions) != std::end(falseValues);
}

}  // namespace

http::HttpRequest createNewRequest(context::Context& context, const CreateOptions& options,
                                   const std::string& name) {
  nlohmann::json body = {{"name", name}};
  if (!options.skipVersions.empty()) body["includeVersions"] = includesVersions(options.skipVersions);
  if (!options.maxVersionAge.empty()) body["maxAge"] = options.maxVersionAge;
  if (!options.maxVersions.empty()) body["maxVersions"] = options.maxVersions;
  return remote::CreateRequest(context, options.auth, "POST", "system/dump", json::encodeRequestBody(body));
}

void runCreate(context::Context& context, const CreateOptions& options) {
  std::string name = ensureNameFlag(context, options.name, true);
  http::HttpRequest request = createNewRequest(context, options, name);
  remote::startFollowAndPrintTask<NewDumpResponse>(
      context, request, options.noWait, "Creating dump",
      "Failed to dump repository: ", [](const NewDumpResponse& result, const std::string& elapsed) {
        return "Dumped " + std::to_string(json::countOf(result.repositories)) + " repositories in " +
               elapsed + ":\n";
      });
}

command::Command createCommand() {
  return {
      .name = "create",
      .usage = "Export data from every repository.",
      .flags =
          {
              {.names = "d", .usage = "Dump name.", .kind = command::Flag::Kind::Text},
              {.names = "skip-versions",
               .usage = "Don't dump version-history, only current versions included.",
               .kind = command::Flag::Kind::Text},
              {.names = "max-version-age",
               .usage = "Max age of versions to include, in days, in addition to current version.",
               .kind = command::Flag::Kind::Text},
              {.names = "max-versions",
               .usage = "Max number of versions to dump in addition to current version.",
               .kind = command::Flag::Kind::Text},
              command::noWaitFlag(),
          },
      .needs = {command::Needs::Remote},
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runCreate(context, parseCreateOptions(parsed)); },
  };
}

}  // namespace kovane::commands::dump
