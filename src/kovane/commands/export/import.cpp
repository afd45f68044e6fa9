#include "kovane/commands/export/import.hpp"

#include <fmt/format.h>

#include "kovane/commands/common/json_writer.hpp"
#include "kovane/commands/common/request.hpp"
#include "kovane/commands/common/task.hpp"
#include "kovane/commands/common/task_outcome.hpp"
#include "kovane/commands/common/text.hpp"
#include "kovane/commands/export/export_flags.hpp"
#include "kovane/commands/export/records.hpp"
#include "kovane/commands/remote/auth_flag.hpp"
#include "kovane/util/console.hpp"

namespace kovane::commands::export_ {

ImportOptions parseImportOptions(const cli::ParsedCommand& parsed) {
  ImportOptions options;
  options.name = parsed.text("t");
  options.path = parsed.text("path");
  options.xslSource = parsed.text("xsl-source");
  options.xslParams = parsed.list("xsl-param");
  options.skipIds = parsed.boolean("skip-ids");
  options.skipPermissions = parsed.boolean("skip-permissions");
  options.dry = parsed.boolean("dry");
  options.auth = parsed.text("auth");
  return options;
}

std::string assessXslParam(const std::string& value, std::uint8_t) {
  if (common::IsBlank(value) || common::SplitAll(value, '=').size() == 2) return {};
  return fmt::format("Xsl parameter '{}' must have the following format <parameter-name>=<parameter-value>: ",
                     value);
}

XslParams ensureXSLParamsFlagFormat(util::Context& context, const ImportOptions& options) {
  XslParams params;
  for (const std::string& given : options.xslParams) {
    std::string accepted = util::PromptUntilTrue(context, given, assessXslParam);
    std::size_t equals = accepted.find('=');
    if (equals == std::string::npos) continue;  // a blank value names no parameter
    params[accepted.substr(0, equals)] = accepted.substr(equals + 1);
  }
  return params;
}

nlohmann::json importBody(const ImportOptions& options, const XslParams& params) {
  nlohmann::json body = {{"exportName", options.name}, {"targetRepoPath", options.path}};
  if (options.dry) body["dryRun"] = true;
  if (options.skipIds) body["importWithIds"] = false;
  if (options.skipPermissions) body["importWithPermissions"] = false;
  if (!params.empty()) body["xslParams"] = params;
  if (!options.xslSource.empty()) body["xslSource"] = options.xslSource;
  return body;
}

util::HttpRequest createLoadRequest(util::Context& context, const ImportOptions& options,
                                    const XslParams& params) {
  return common::CreateRequest(context, options.auth, "POST", "repo/import",
                               common::EncodeRequestBody(importBody(options, params)));
}

void runImport(util::Context& context, const ImportOptions& given) {
  ImportOptions options = given;
  ensureNameFlag(context, options.name);
  ensurePathFlag(context, options.path);
  XslParams params = ensureXSLParamsFlagFormat(context, options);
  util::HttpRequest request = createLoadRequest(context, options, params);
  LoadDumpResponse result;
  common::TaskStatus status = common::RunTask(context, request, "Importing data", result);
  common::PrintTaskOutcome(
      context, status, "Import failed: ",
      [&result](const std::string& elapsed) {
        return fmt::format("Added {} nodes, updated {} nodes, imported {} binaries with {} errors in {}\n",
                           common::countOf(result.addedNodes), common::countOf(result.updateNodes),
                           common::countOf(result.importedBinaries), common::countOf(result.importErrors),
                           elapsed);
      },
      result);
}

cli::Command importCommand() {
  return {
      .name = "import",
      .usage = "Import data from a named export.",
      .flags =
          {
              {.names = "t", .usage = "A named export to import.", .kind = cli::Flag::Kind::Text},
              {.names = "path",
               .usage = "Target path for import. Format: <repo-name>:<branch-name>:<node-path> e.g. "
                        "'cms-repo:draft:/'",
               .kind = cli::Flag::Kind::Text},
              {.names = "xsl-source",
               .usage = "Path to xsl file (relative to <ZOLT_HOME>/data/export) for applying transformations "
                        "to node.xml before importing.",
               .kind = cli::Flag::Kind::Text},
              {.names = "xsl-param",
               .usage = "Parameters to pass to the XSL transformations before importing nodes. Format: "
                        "<parameter-name>=<parameter-value> e.g. 'applicationId=com.kovane.myapp'",
               .kind = cli::Flag::Kind::TextList},
              {.names = "skip-ids",
               .usage = "Flag to skips ids when importing",
               .kind = cli::Flag::Kind::Bool},
              {.names = "skip-permissions",
               .usage = "Flag to skips permissions when importing",
               .kind = cli::Flag::Kind::Bool},
              {.names = "dry",
               .usage = "Show the result without making actual changes.",
               .kind = cli::Flag::Kind::Bool},
              remote::authFlag(),
          },
      .action = [](util::Context& context,
                   const cli::ParsedCommand& parsed) { runImport(context, parseImportOptions(parsed)); },
  };
}

}  // namespace kovane::commands::export_
