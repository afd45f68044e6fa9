/*
 * Gives the three service addresses the commands use, each read from its own environment variable
 * with a built-in default behind it. The environment is consulted on each call, as nothing is
 * cached here.
 */
#include "kovane/commands/common/settings.hpp"

namespace kovane::commands::common {
namespace {

std::string settingOrDefault(const util::Environment& environment, std::string_view variable,
                             const char* fallback) {
  std::string value = environment.value(variable);
  // A variable that reads as empty counts as unset, so it cannot be used to blank out an address.
  return value.empty() ? std::string(fallback) : value;
}

}  // namespace

std::string ArtifactsUrl(const util::Environment& environment) {
  return settingOrDefault(environment, "KOVANE_CLI_ARTIFACTS_URL", defaultArtifactsUrl);
}

std::string MarketUrl(const util::Environment& environment) {
  return settingOrDefault(environment, "KOVANE_CLI_MARKET_URL", defaultMarketUrl);
}

std::string GitUrl(const util::Environment& environment) {
  return settingOrDefault(environment, "KOVANE_CLI_GIT_URL", defaultGitUrl);
}

}  // namespace kovane::commands::common
