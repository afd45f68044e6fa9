/*
 * Builds the marketplace's nested catalogue JSON from plain structs and serves it as a fixed
 * reply.
 */
#include "fakes/market_routes.hpp"

namespace kovane::testing {

// Starters and versions keep their given order, and duplicates are not merged. Without starters,
// "query" is an empty array rather than missing.
nlohmann::json starterCatalogue(const std::vector<FakeStarter>& starters) {
  nlohmann::json query = nlohmann::json::array();
  for (const FakeStarter& starter : starters) {
    nlohmann::json versions = nlohmann::json::array();
    for (const FakeStarterVersion& version : starter.versions) {
      versions.push_back({{"supportedVersions", version.supportedVersions},
                          {"versionNumber", version.versionNumber},
                          {"gitTag", version.gitTag}});
    }
    query.push_back({{"displayName", starter.displayName},
                     {"data", {{"gitUrl", starter.gitUrl}, {"version", versions}}}});
  }
  return {{"data", {{"market", {{"query", query}}}}}};
}

void installMarketRoute(ManagementServer& server, const std::vector<FakeStarter>& starters) {
  // The catalogue is built once, at registration, and the request body is not looked at, so any
  // query gets the same answer.
  server.on("POST", marketPath, Reply::json(starterCatalogue(starters)));
}

std::string marketUrl(const ManagementServer& server) { return server.url() + marketPath; }

}  // namespace kovane::testing
