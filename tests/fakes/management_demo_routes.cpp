/*
 * Fills a management server with canned answers for trying the commands by hand. The system routes
 * start tasks that report progress before yielding a fixed JSON result, whatever the request says;
 * the other groups come from their own install functions. The server information route is
 * installed separately, so a caller wanting both calls both functions.
 */
#include "fakes/management_routes_app.hpp"
#include "fakes/management_routes_cms.hpp"
#include "fakes/management_routes_export.hpp"
#include "fakes/management_routes_repo.hpp"
#include "fakes/management_routes_snapshot.hpp"
#include "fakes/management_server.hpp"

namespace kovane::testing {
namespace {

// A task that runs through ten steps of progress before it finishes.
std::vector<TaskStep> runningThenFinished(const std::string& result) {
  // One waiting step, six running ones (0, 2, 4, 6, 8 and 10 of 10) and the finished one make
  // eight in all.
  std::vector<TaskStep> steps{TaskStep::waiting()};
  for (unsigned done = 0; done <= 10; done += 2) steps.push_back(TaskStep::running(done, 10, "Working"));
  steps.push_back(TaskStep::finished(result));
  return steps;
}

}  // namespace

void installDemoRoutes(ManagementServer& server) {
  // Empty lists are spelled `json::array()` because empty braces would become null.
  nlohmann::json dumped = {
      {"repositories",
       {{{"repositoryId", "system-repo"},
         {"versions", 12},
         {"branches", {{{"branch", "master"}, {"successful", 42}, {"errors", nlohmann::json::array()}}}}},
        {{"repositoryId", "com.kovane.cms.default"},
         {"versions", 3},
         {"branches",
          {{{"branch", "draft"}, {"successful", 7}, {"errors", nlohmann::json::array()}},
           {{"branch", "master"}, {"successful", 5}, {"errors", nlohmann::json::array()}}}}}}}};
  server.onTask("POST", "/system/dump", runningThenFinished(dumped.dump()));

  // Differs in shape from the dump result: the key is `repository`, and `versions` is an object
  // with its own errors and count instead of a plain number.
  nlohmann::json loaded = {
      {"repositories",
       {{{"repository", "system-repo"},
         {"versions", {{"errors", nlohmann::json::array()}, {"successful", 12}}},
         {"branches", {{{"branch", "master"}, {"successful", 42}, {"errors", nlohmann::json::array()}}}}}}}};
  server.onTask("POST", "/system/load", runningThenFinished(loaded.dump()));

  nlohmann::json upgraded = {{"initialVersion", "7.0.0"}, {"upgradedVersion", "7.3.1"}};
  server.onTask("POST", "/system/upgrade", runningThenFinished(upgraded.dump()));

  installRepoRoutes(server);
  installSnapshotRoutes(server, nlohmann::json::array({fakeSnapshot("snapshot-1", "2021-03-04T05:06:07Z")}));
  installExportRoutes(server);
  installAppRoutes(server);
  installCmsRoutes(server);
}

void installInfoRoute(ManagementServer& server) {
  server.on("GET", "/server",
            Reply::json({{"version", "7.3.1"},
                         {"installation", "demo"},
                         {"runMode", "DEV"},
                         {"build",
                          {{"hash", "4f3c2b1a0e9d8c7b6a5f4e3d2c1b0a9f8e7d6c5b"},
                           {"shortHash", "4f3c2b1"},
                           {"branch", "master"},
                           {"timestamp", "2021-03-04T05:06:07Z"}}}}));
}

}  // namespace kovane::testing
