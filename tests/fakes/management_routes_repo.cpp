/*
 * Answers the repository commands from a fixed list of repositories. Each handler captures its own
 * copy of the list, since it runs long after the installing function has returned. Reindexing and
 * changing settings only compute an answer and alter nothing.
 */
#include "fakes/management_routes_repo.hpp"

namespace kovane::testing {
namespace {

// Empty pieces are kept: "a,,b" gives three, and an empty text gives one empty piece.
std::vector<std::string> splitAtCommas(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(',', start);
    pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return pieces;
    start = comma + 1;
  }
}

// Returns a pointer into the given vector, valid only while that vector is, or null when the ID is
// unknown.
const FakeRepository* findRepository(const std::vector<FakeRepository>& repositories, const std::string& id) {
  for (const FakeRepository& repository : repositories)
    if (repository.id == id) return &repository;
  return nullptr;
}

}  // namespace

void installRepoRoutes(ManagementServer& server, std::vector<FakeRepository> repositories) {
  server.on("GET", "/repo/list", [repositories](const RecordedRequest&) {
    nlohmann::json list = nlohmann::json::array();
    for (const FakeRepository& repository : repositories)
      list.push_back({{"id", repository.id}, {"branches", repository.branches}});
    return Reply::json({{"repositories", list}});
  });

  server.on("POST", "/repo/index/reindex", [repositories](const RecordedRequest& request) {
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    // Reading a missing key of this mutable object adds it as null, which fails the string test
    // and gives 400.
    if (!body.is_object() || !body["repository"].is_string() || !body["branches"].is_string())
      return Reply::error(400, "Invalid reindex request");
    std::string id = body["repository"];
    if (!findRepository(repositories, id)) return Reply::error(404, "Repository [" + id + "] not found");
    std::vector<std::string> branches = splitAtCommas(body["branches"]);
    // The count grows with the branches: "draft,master" gives 2 and so 84. The duration matches
    // the two times, 1.25 seconds apart.
    return Reply::json({{"repositoryId", id},
                        {"branches", branches},
                        {"numberReindexed", 42 * branches.size()},
                        {"startTime", "2021-03-04T05:06:07Z"},
                        {"endTime", "2021-03-04T05:06:08.25Z"},
                        {"duration", "PT1.25S"}});
  });

  server.on("POST", "/repo/index/updateSettings", [repositories](const RecordedRequest& request) {
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("settings")) return Reply::error(400, "Invalid settings request");
    nlohmann::json indices = nlohmann::json::array();
    for (const FakeRepository& repository : repositories) {
      // Without a `repositoryId` every repository is updated. An unknown one matches nothing and
      // gives an empty list, not a 404 as in reindexing.
      if (body.contains("repositoryId") && body["repositoryId"] != repository.id) continue;
      indices.push_back("search-" + repository.id);
    }
    return Reply::json({{"updatedIndexes", indices}});
  });
}

}  // namespace kovane::testing
