#pragma once

#include <string>

#include "kovane/platform/environment.hpp"

namespace kovane::remote {

// Endpoints fixed when the tool is built; each can be pointed elsewhere (a
// mirror, a test's substitute server) by its environment variable. An empty
// variable counts as unset.
inline constexpr const char* defaultArtifactsUrl = "https://repo.kovane.com";
inline constexpr const char* defaultMarketUrl = "https://market.kovane.com/api/graphql";
inline constexpr const char* defaultGitUrl = "https://github.com/";

// KOVANE_CLI_ARTIFACTS_URL: the artifact repository's base URL (scheme, host, optional port).
std::string artifactsUrl(const platform::Environment& environment);
// KOVANE_CLI_MARKET_URL: the marketplace's GraphQL endpoint.
std::string marketUrl(const platform::Environment& environment);
// KOVANE_CLI_GIT_URL: the public git hosting service's base URL, with its closing slash.
std::string GitUrl(const platform::Environment& environment);

}  // namespace kovane::remote
