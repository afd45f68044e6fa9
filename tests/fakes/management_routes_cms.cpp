/*
 * Answers a reprocess request with paths derived from the one it names, without keeping any
 * content.
 */
#include "fakes/management_routes_cms.hpp"

#include <nlohmann/json.hpp>

namespace kovane::testing {

void installCmsRoutes(ManagementServer& server) {
  server.on("POST", "/content/reprocess", [](const RecordedRequest& request) {
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body["sourceBranchPath"].is_string())
      return Reply::error(400, "Invalid reprocess request");
    std::string path = body["sourceBranchPath"];
    // Drops the branch: "draft:/site" gives "/site". Without a colon the whole text remains.
    std::string content = path.substr(path.find(':') + 1);
    nlohmann::json updated = {content};
    if (!body.value("skipChildren", false)) {
      // For the root, an empty base gives "/site" instead of "//site".
      std::string base = content == "/" ? "" : content;
      updated.push_back(base + "/site");
      updated.push_back(base + "/site/page");
    }
    return Reply::json({{"updatedContent", updated}});
  });
}

}  // namespace kovane::testing
