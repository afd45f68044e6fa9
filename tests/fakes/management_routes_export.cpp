/*
 * Supplies fixed export and import results as JSON text and registers them as one-step tasks. The
 * request has no influence on them, so both report `dryRun` as false even when a dry run was asked
 * for.
 */
#include "fakes/management_routes_export.hpp"

#include <nlohmann/json.hpp>

namespace kovane::testing {

std::string fakeExportResult() {
  return nlohmann::json{{"dryRun", false},
                        {"exportedNodes", {"/content", "/content/site", "/content/site/page"}},
                        {"exportedBinaries", {"/content/site/logo.png"}},
                        {"exportErrors", nlohmann::json::array()}}
      .dump();
}

std::string fakeImportResult() {
  // Together, the added and updated nodes are the three that the export result lists.
  return nlohmann::json{{"addedNodes", {"/content/site"}},
                        {"updateNodes", {"/content", "/content/site/page"}},
                        {"importedBinaries", nlohmann::json::array()},
                        {"importErrors", nlohmann::json::array()},
                        {"dryRun", false}}
      .dump();
}

void installExportRoutes(ManagementServer& server) {
  server.onTask("POST", "/repo/export", {TaskStep::finished(fakeExportResult())});
  server.onTask("POST", "/repo/import", {TaskStep::finished(fakeImportResult())});
}

}  // namespace kovane::testing
