#pragma once

// The substitute marketplace: the GraphQL catalogue endpoint on a
// ManagementServer, answering the starter query with a scripted catalogue.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fakes/management_server.hpp"

namespace kovane::testing {

inline constexpr const char* marketPath = "/api/graphql";

struct FakeStarterVersion {
  std::string versionNumber;
  std::vector<std::string> supportedVersions;
  std::string gitTag;
};

struct FakeStarter {
  std::string displayName;
  std::string gitUrl;
  std::vector<FakeStarterVersion> versions;
};

// The catalogue answer as the marketplace writes it (keys in lower camel case).
nlohmann::json starterCatalogue(const std::vector<FakeStarter>& starters);
// POST /api/graphql answers the catalogue.
void installMarketRoute(ManagementServer& server, const std::vector<FakeStarter>& starters);
// The URL of the endpoint, for KOVANE_CLI_MARKET_URL.
std::string marketUrl(const ManagementServer& server);

}  // namespace kovane::testing
