#include "kovane/commands/dump/create.hpp"

#include <algorithm>

#include "kovane/commands/common/json_writer.hpp"
#include "kovane/commands/common/request.hpp"
#include "kovane/commands/common/task.hpp"
#include "kovane/commands/common/task_outcome.hpp"
#include "kovane/commands/dump/dump_name.hpp"
#include "kovane/commands/dump/dump_records.hpp"
#include "kovane/commands/remote/auth_flag.hpp"

namespace kovane::commands::dump {

CreateOptions parseCreateOptions(const cli::ParsedCommand& parsed) {
  CreateOptions options;
  options.name = parsed.text("d");
  options.skipVersions = parsed.text("skip-versions");
  options.maxVersionAge = parsed.text("max-version-age");
  options.maxVersions = parsed.text("max-versions");
  options.auth = parsed.text("auth");
  return options;
}

namespace {

// The skip-versions text switches the version history off unless it reads as "false".
bool includesVersions(const std::string& skipVersions) {
  static constexpr std::string_view falseValues[] = {"0",     "f", "F",  "false", "False",
                                                     "FALSE", "n", "no", "No",    "NO"};
  return std::find(std::begin(falseValues), std::end(falseValues), skipVersions) != std::end(falseValues);
}

}  // namespace

util::HttpRequest createNewRequest(util::Context& context, const CreateOptions& options,
                                   const std::string& name) {
  nlohmann::json body = {{"name", name}};
  if (!options.skipVersions.empty()) body["includeVersions"] = includesVersions(options.skipVersions);
  if (!options.maxVersionAge.empty()) body["maxAge"] = options.maxVersionAge;
  if (!options.maxVersions.empty()) body["maxVersions"] = options.maxVersions;
  return common::CreateRequest(context, options.auth, "POST", "system/dump", common::EncodeRequestBody(body));
}

void runCreate(util::Context& context, const CreateOptions& options) {
  std::string name = ensureNameFlag(context, options.name, true);
  util::HttpRequest request = createNewRequest(context, options, name);
  NewDumpResponse result;
  common::TaskStatus status = common::RunTask(context, request, "Creating dump", result);
  common::PrintTaskOutcome(
      context, status, "Failed to dump repository: ",
      [&result](const std::string& elapsed) {
        return "Dumped " + std::to_string(common::countOf(result.repositories)) + " repositories in " +
               elapsed + ":\n";
      },
      result);
}

cli::Command createCommand() {
  return {
      .name = "create",
      .usage = "Export data from every repository.",
      .flags =
          {
              {.names = "d", .usage = "Dump name.", .kind = cli::Flag::Kind::Text},
              {.names = "skip-versions",
               .usage = "Don't dump version-history, only current versions included.",
               .kind = cli::Flag::Kind::Text},
              {.names = "max-version-age",
               .usage = "Max age of versions to include, in days, in addition to current version.",
               .kind = cli::Flag::Kind::Text},
              {.names = "max-versions",
               .usage = "Max number of versions to dump in addition to current version.",
               .kind = cli::Flag::Kind::Text},
              remote::authFlag(),
          },
      .action = [](util::Context& context,
                   const cli::ParsedCommand& parsed) { runCreate(context, parseCreateOptions(parsed)); },
  };
}

}  // namespace kovane::commands::dump
