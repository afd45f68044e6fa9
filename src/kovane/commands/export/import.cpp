/*
 * Imports a named export into a repository path by way of a server task, optionally with an XSL
 * transformation. runImport completes the name, the path and the XSL parameters in that order, and
 * builds the request from the results. It then either shows the request or starts the task and
 * sums up the outcome. The parameters are kept apart from the options once they have been checked,
 * because the options hold them as raw "name=value" texts.
 */
#include "kovane/commands/export/import.hpp"

#include <fmt/format.h>

#include "kovane/command/dry_run_flag.hpp"
#include "kovane/command/no_wait_flag.hpp"
#include "kovane/commands/export/export_flags.hpp"
#include "kovane/commands/export/records.hpp"
#include "kovane/context/context.hpp"
#include "kovane/json/json_writer.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/request_plan.hpp"
#include "kovane/remote/task.hpp"
#include "kovane/remote/task_leaf.hpp"
#include "kovane/remote/task_outcome.hpp"
#include "kovane/terminal/console.hpp"
#include "kovane/util/text.hpp"

namespace kovane::commands::export_ {

// Takes the flags over unchecked. The XSL parameters stay a list of raw texts here and are split
// later by ensureXSLParamsFlagFormat.
ImportOptions parseImportOptions(const command::ParsedCommand& parsed) {
  ImportOptions options;
  options.name = parsed.text("t");
  options.path = parsed.text("path");
  options.xslSource = parsed.text("xsl-source");
  options.xslParams = parsed.list("xsl-param");
  options.skipIds = parsed.boolean("skip-ids");
  options.skipPermissions = parsed.boolean("skip-permissions");
  options.dry = parsed.boolean("dry");
  options.noWait = parsed.boolean("no-wait");
  // Not the same as `dry` above: `dry` goes to the server in the body, while `dryRun` makes
  // runImport show the request and stop.
  options.dryRun = parsed.boolean("dry-run");
  options.auth = parsed.text("auth");
  return options;
}

// The attempt number is unused because the message is the same each time round.
std::string assessXslParam(const std::string& value, std::uint8_t) {
  // A blank value is accepted so that a parameter can be dropped at the prompt. Otherwise there
  // must be exactly one '=': "id=app" splits in two and passes, "id" and "a=b=c" do not.
  if (util::isBlank(value) || util::splitAll(value, '=').size() == 2) return {};
  return fmt::format("Xsl parameter '{}' must have the following format <parameter-name>=<parameter-value>: ",
                     value);
}

// Turns the raw texts into a map of names to values, asking again for each one that is malformed.
// The result may be smaller than the list, since blank values are left out and repeated names
// share one entry.
XslParams ensureXSLParamsFlagFormat(context::Context& context, const ImportOptions& options) {
  XslParams params;
  for (const std::string& given : options.xslParams) {
    // The accepted text can differ from the given one, so only the accepted one is split below.
    std::string accepted = terminal::PromptUntilTrue(context.terminal, context.environment, given,
                                                     assessXslParam, "--xsl-param");
    std::size_t equals = accepted.find('=');
    if (equals == std::string::npos) continue;  // a blank value names no parameter
    // Splits "applicationId=app" into the name "applicationId" and the value "app". If a name is
    // given twice, the later value replaces the earlier one.
    params[accepted.substr(0, equals)] = accepted.substr(equals + 1);
  }
  return params;
}

// Takes the parameters as a separate argument because options.xslParams still holds the raw,
// unchecked texts.
nlohmann::json importBody(const ImportOptions& options, const XslParams& params) {
  nlohmann::json body = {{"exportName", options.name}, {"targetRepoPath", options.path}};
  // The key is named dryRun but follows options.dry; options.dryRun never enters the body.
  if (options.dry) body["dryRun"] = true;
  // The reversed value turns "skip" into "do not include": --skip-ids sends "importWithIds":
  // false. Without the flag the key is absent.
  if (options.skipIds) body["importWithIds"] = false;
  if (options.skipPermissions) body["importWithPermissions"] = false;
  // Left out when no parameter remains, for instance when the only one given was blank. It does
  // not depend on xslSource, so parameters are sent even without a source.
  if (!params.empty()) body["xslParams"] = params;
  if (!options.xslSource.empty()) body["xslSource"] = options.xslSource;
  return body;
}

http::HttpRequest createLoadRequest(context::Context& context, const ImportOptions& options,
                                    const XslParams& params) {
  return remote::CreateRequest(context, options.auth, "POST", "repo/import",
                               json::encodeRequestBody(importBody(options, params)));
}

void runImport(context::Context& context, const ImportOptions& given) {
  // The copy receives the answers of the ensure calls, as the given options are const.
  ImportOptions options = given;
  ensureNameFlag(context, options.name);
  ensurePathFlag(context, options.path);
  // Has to run before the request is built, and may prompt once more for each malformed parameter.
  XslParams params = ensureXSLParamsFlagFormat(context, options);
  http::HttpRequest request = createLoadRequest(context, options, params);
  // Comes after the prompts, so the request shown holds the completed values, and before the
  // start, so no import task is begun.
  if (options.dryRun) return remote::showRequestPlan(context, request);
  remote::startFollowAndPrintTask<LoadDumpResponse>(
      context, request, options.noWait, "Importing data",
      "Import failed: ", [](const LoadDumpResponse& result, const std::string& elapsed) {
        // Each figure is the length of a list in the result. Added and updated nodes are counted
        // apart, so three added and two updated nodes read "Added 3 nodes, updated 2 nodes".
        return fmt::format("Added {} nodes, updated {} nodes, imported {} binaries with {} errors in {}\n",
                           json::countOf(result.addedNodes), json::countOf(result.updateNodes),
                           json::countOf(result.importedBinaries), json::countOf(result.importErrors),
                           elapsed);
      });
}

command::Command importCommand() {
  return {
      .name = "import",
      .usage = "Import data from a named export.",
      .flags =
          {
              {.names = "t", .usage = "A named export to import.", .kind = command::Flag::Kind::Text},
              {.names = "path",
               .usage = "Target path for import. Format: <repo-name>:<branch-name>:<node-path> e.g. "
                        "'cms-repo:draft:/'",
               .kind = command::Flag::Kind::Text},
              {.names = "xsl-source",
               .usage = "Path to xsl file (relative to <ZOLT_HOME>/data/export) for applying transformations "
                        "to node.xml before importing.",
               .kind = command::Flag::Kind::Text},
              {.names = "xsl-param",
               .usage = "Parameters to pass to the XSL transformations before importing nodes. Format: "
                        "<parameter-name>=<parameter-value> e.g. 'applicationId=com.kovane.myapp'",
               .kind = command::Flag::Kind::TextList},
              {.names = "skip-ids",
               .usage = "Flag to skips ids when importing",
               .kind = command::Flag::Kind::Bool},
              {.names = "skip-permissions",
               .usage = "Flag to skips permissions when importing",
               .kind = command::Flag::Kind::Bool},
              {.names = "dry",
               .usage = "Show the result without making actual changes.",
               .kind = command::Flag::Kind::Bool},
              command::noWaitFlag(),
              command::dryRunFlag(),
          },
      .needs = {command::Needs::Remote},
      .action = [](context::Context& context,
                   const command::ParsedCommand& parsed) { runImport(context, parseImportOptions(parsed)); },
  };
}

}  // namespace kovane::commands::export_
