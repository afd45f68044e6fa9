#include "kovane/commands/export/import.hpp"

#include "kovane/commands/remote/auth_flag.hpp"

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

void runImport(util::Context&, const ImportOptions&) {}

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
