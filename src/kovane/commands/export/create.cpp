/*
 * Exports the content at a repository path under a given name by way of a server task. runCreate
 * fills in a missing name and a missing or malformed path, turns the options into a request, and
 * starts the task. The outcome is summed up in one line of counts unless no-wait is set.
 */
#include "kovane/commands/export/create.hpp"

#include <fmt/format.h>

#include "kovane/command/no_wait_flag.hpp"
#include "kovane/commands/export/export_flags.hpp"
#include "kovane/commands/export/records.hpp"
#include "kovane/json/json_writer.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/task.hpp"
#include "kovane/remote/task_leaf.hpp"
#include "kovane/remote/task_outcome.hpp"

namespace kovane::commands::export_ {

// Copies the flags as given, without testing them; name and path may still be empty or malformed
// until runCreate has completed them.
CreateOptions parseCreateOptions(const command::ParsedCommand& parsed) {
  CreateOptions options;
  options.name = parsed.text("t");
  options.path = parsed.text("path");
  options.skipIds = parsed.boolean("skip-ids");
  options.skipVersions = parsed.boolean("skip-versions");
  options.dry = parsed.boolean("dry");
  options.noWait = parsed.boolean("no-wait");
  options.auth = parsed.text("auth");
  return options;
}

// Builds the body from options that are already complete. The two texts are always present, while
// the switches add a key only when set, which leaves the server's own defaults in force otherwise.
nlohmann::json exportBody(const CreateOptions& options) {
  nlohmann::json body = {{"exportName", options.name}, {"sourceRepoPath", options.path}};
  // The `dry` flag travels to the server, so the task is still requested; it does not stop the
  // request from being sent.
  if (options.dry) body["dryRun"] = true;
  // The flags say what to skip and the keys say what to include, hence the reversed value:
  // --skip-ids sends "exportWithIds": false.
  if (options.skipIds) body["exportWithIds"] = false;
  if (options.skipVersions) body["includeVersions"] = false;
  return body;
}

http::HttpRequest createNewRequest(context::Context& context, const CreateOptions& options) {
  return remote::CreateRequest(context, options.auth, "POST", "repo/export",
                               json::encodeRequestBody(exportBody(options)));
}

// Works on a copy because the two ensure calls write their answers back into the options, and the
// caller's are const.
void runCreate(context::Context& context, const CreateOptions& given) {
  CreateOptions options = given;
  ensureNameFlag(context, options.name);
  ensurePathFlag(context, options.path);
  // Must follow both ensure calls, since the body is taken from the completed options.
  http::HttpRequest request = createNewRequest(context, options);
  remote::startFollowAndPrintTask<NewExportResponse>(
      context, request, options.noWait, "Exporting data",
      "Export failed: ", [](const NewExportResponse& result, const std::string& elapsed) {
        // The counts are list lengths: two exported nodes, one binary and no errors read "Exported
        // 2 nodes and 1 binaries with 0 errors".
        return fmt::format("Exported {} nodes and {} binaries with {} errors in {}\n",
                           json::countOf(result.exportedNodes), json::countOf(result.exportedBinaries),
                           json::countOf(result.exportErrors), elapsed);
      });
}

command::Command createCommand() {
  return {
      .name = "create",
      .usage = "Export data from a given repository, branch and content path.",
      .flags =
          {
              {.names = "t", .usage = "Target name to save export.", .kind = command::Flag::Kind::Text},
              {.names = "path",
               .usage = "Path of data to export. Format: <repo-name>:<branch-name>:<node-path> e.g. "
                        "'cms-repo:draft:/'",
               .kind = command::Flag::Kind::Text},
              {.names = "skip-ids",
               .usage = "Flag to skip ids in data when exporting.",
               .kind = command::Flag::Kind::Bool},
              {.names = "skip-versions",
               .usage = "Flag to skip versions in data when exporting.",
               .kind = command::Flag::Kind::Bool},
              {.names = "dry",
               .usage = "Show the result without making actual changes.",
               .kind = command::Flag::Kind::Bool},
              command::noWaitFlag(),
          },
      .needs = {command::Needs::Remote},
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runCreate(context, parseCreateOptions(parsed)); },
  };
}

}  // namespace kovane::commands::export_
